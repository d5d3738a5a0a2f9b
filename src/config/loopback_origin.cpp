#include "config/loopback_origin.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace config {

namespace {

constexpr std::string_view SCHEME = "http://";

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of at most `max`, written without leading zeros.
std::optional<unsigned> plain_number(std::string_view text, unsigned max) {
  if (!all_digits(text) || (text.size() > 1 && text.front() == '0') || text.size() > 5) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value > max) return std::nullopt;
  return value;
}

bool loopback_ipv4(std::string_view host) {
  unsigned parts = 0;
  std::optional<unsigned> first;
  while (true) {
    const std::size_t dot = host.find('.');
    const std::optional<unsigned> part = plain_number(host.substr(0, dot), 255);
    if (!part) return false;
    if (parts++ == 0) first = part;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4 && first == 127u;
}

}  // namespace

base::Result<std::string> loopback_http_origin(std::string_view value) {
  const std::string quoted = "'" + std::string(value) + "'";
  if (value.substr(0, SCHEME.size()) != SCHEME) {
    return base::Error{quoted + " is not an http origin (it must start with http://)"};
  }
  std::string_view authority = value.substr(SCHEME.size());
  // Only the port may follow the host; the bracketed IPv6 host holds colons.
  const std::size_t host_end = authority.rfind(':');
  std::string_view host = authority;
  if (host_end != std::string_view::npos && authority.back() != ']') {
    host = authority.substr(0, host_end);
    if (!plain_number(authority.substr(host_end + 1), 65535).value_or(0)) {
      return base::Error{quoted + " has something other than a port 1-65535 after its host"};
    }
  }
  if (host != "[::1]" && host != "localhost" && !loopback_ipv4(host)) {
    return base::Error{quoted +
                       " is not a bare origin on loopback (127.x.y.z, [::1] or localhost, "
                       "an optional port, no path)"};
  }
  return std::string(value);
}

}  // namespace config
