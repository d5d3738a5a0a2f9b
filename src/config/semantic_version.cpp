/*
 * Parses a version by cutting pieces off its end: build metadata, then the pre-release, then the
 * three numbers that are left. Each piece is checked on its own, and any failure gives no value
 * rather than a partly filled version.
 */
#include "config/semantic_version.h"

#include <charconv>

namespace config {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-].
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
    }
    if (dot == std::string_view::npos) return true;
    // After a trailing dot, start equals the length; the next part is then empty and refused, so
    // "rc." fails.
    start = dot + 1;
  }
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  // "0" is accepted but "01" is not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The plus is sought first because build metadata may contain hyphens: in "1.0.0+a-b" the hyphen
  // must not start a pre-release. In "1.0.0-rc-1" the first hyphen cuts, which leaves "rc-1".
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    if (!valid_identifiers(build)) return std::nullopt;
    version.build_metadata = build;
    text = text.substr(0, plus);
  }
  std::size_t minus = text.find('-');
  if (minus != std::string_view::npos) {
    std::string_view pre = text.substr(minus + 1);
    if (!valid_identifiers(pre)) return std::nullopt;
    version.pre_release = pre;
    text = text.substr(0, minus);
  }
  std::size_t first = text.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto major = parse_number(text.substr(0, first));
  auto minor = parse_number(text.substr(first + 1, second - first - 1));
  auto patch = parse_number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace config
