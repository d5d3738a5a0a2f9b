#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace page {

// What a window says about whose page it shows when that is not the service.
struct SiteLabel {
  // The host as the user reads it (with its port, where not the default).
  std::string host;
  // Sent in the clear, or over a connection whose certificate did not check.
  bool not_secure = false;

  bool operator==(const SiteLabel&) const = default;
};

// Nothing for the service's own pages and for addresses of no web site
// (about:blank, before the first load).
std::optional<SiteLabel> site_label(std::string_view uri, std::string_view service_origin,
                                    bool certificate_errors);

// The bar's text for a label.
std::string site_bar_text(const SiteLabel& label);

// A host name as the user reads it: each label in Punycode ("xn--") decoded
// to UTF-8, unless it does not decode or mixes Latin, Greek and Cyrillic
// letters, as look-alike names do; such labels stay as they are.
std::string readable_host(std::string_view ascii_host);

}  // namespace page
