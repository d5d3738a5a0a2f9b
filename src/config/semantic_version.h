#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace config {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build_metadata;

  bool operator==(const SemanticVersion&) const = default;
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]": three unsigned numbers without leading
// zeros, then optional dot-separated identifiers. Nothing on any other text.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace config
