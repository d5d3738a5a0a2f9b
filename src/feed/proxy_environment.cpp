#include "feed/proxy_environment.h"

#include <cstdlib>
#include <utility>

namespace feed {
namespace {

std::optional<std::string> read_variable(const char* lower_case, const char* upper_case) {
  for (const char* name : {lower_case, upper_case}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      return std::string(value);
    }
  }
  return std::nullopt;
}

// GIO's proxy schemes and libcurl's names for them. GIO's SOCKS 5 and plain
// "socks" leave name resolution to the proxy, which libcurl calls socks5h.
constexpr std::pair<std::string_view, std::string_view> PROXY_SCHEMES[] = {
    {"http", "http"},     {"https", "https"},     {"socks5", "socks5h"},
    {"socks", "socks5h"}, {"socks4a", "socks4a"}, {"socks4", "socks4"},
};

std::optional<std::string> curl_proxy(std::string_view uri) {
  const std::size_t colon = uri.find("://");
  if (colon == std::string_view::npos || colon + 3 == uri.size()) return std::nullopt;
  const std::string_view scheme = uri.substr(0, colon);
  for (const auto& [gio, curl] : PROXY_SCHEMES) {
    if (scheme == gio) return std::string(curl) + std::string(uri.substr(colon));
  }
  return std::nullopt;
}

}  // namespace

ProxyEnvironment read_proxy_environment() {
  // Upper-case HTTP_PROXY is honoured on purpose: this is a desktop program,
  // never a CGI handler whose environment a request could set.
  return ProxyEnvironment{
      .http_proxy = read_variable("http_proxy", "HTTP_PROXY"),
      .https_proxy = read_variable("https_proxy", "HTTPS_PROXY"),
      .all_proxy = read_variable("all_proxy", "ALL_PROXY"),
      .no_proxy = read_variable("no_proxy", "NO_PROXY"),
  };
}

std::string proxy_for_scheme(const ProxyEnvironment& environment, std::string_view scheme) {
  const auto& own = scheme == "https" ? environment.https_proxy : environment.http_proxy;
  if (own) return *own;
  if (environment.all_proxy) return *environment.all_proxy;
  return {};
}

RequestProxy proxy_for_request(const std::vector<std::string>& desktop,
                               const ProxyEnvironment& environment, std::string_view scheme) {
  for (const std::string& uri : desktop) {
    // The desktop would rather go direct than through what follows.
    if (uri.starts_with("direct://")) break;
    if (std::optional<std::string> proxy = curl_proxy(uri)) return RequestProxy{*proxy, ""};
  }
  return RequestProxy{proxy_for_scheme(environment, scheme), environment.no_proxy.value_or("")};
}

}  // namespace feed
