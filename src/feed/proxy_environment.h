#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace feed {

// The proxy variables of the environment, each taken from its lower-case
// spelling when set and otherwise from its upper-case one.
struct ProxyEnvironment {
  std::optional<std::string> http_proxy;
  std::optional<std::string> https_proxy;
  std::optional<std::string> all_proxy;
  std::optional<std::string> no_proxy;
};

ProxyEnvironment read_proxy_environment();

// The proxy for a request to a URL with this scheme ("http" or "https"): the
// scheme's own variable, else ALL_PROXY; empty for a direct connection.
std::string proxy_for_scheme(const ProxyEnvironment& environment, std::string_view scheme);

}  // namespace feed
