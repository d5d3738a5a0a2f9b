#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// How one request goes out: through `proxy` (libcurl's form, empty for a
// direct connection), unless its host is one of `no_proxy`.
struct RequestProxy {
  std::string proxy;
  std::string no_proxy;
};

// The route of a request to a URL with this scheme. `desktop` is the desktop's
// answer for the URL, in order of preference, as GIO's proxy resolver gives
// it ("direct://", "http://host:port", "socks5://host:port"...). Its first
// proxy that libcurl can speak is taken as it is, its own exclusions having
// been applied already. When it names none (no desktop setting, a direct
// answer, a failed lookup), the environment's variables decide as before:
// the scheme's own variable, else ALL_PROXY, with NO_PROXY.
RequestProxy proxy_for_request(const std::vector<std::string>& desktop,
                               const ProxyEnvironment& environment, std::string_view scheme);

}  // namespace feed
