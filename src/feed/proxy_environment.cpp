#include "feed/proxy_environment.h"

#include <cstdlib>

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

}  // namespace feed
