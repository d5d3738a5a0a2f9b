/*
 * Tries two base directories in turn and appends the identifier to the first absolute one; both
 * values come from the caller, as no environment variable is read here.
 */
#include "config/data_directory.h"

namespace config {
namespace {

bool is_absolute(std::optional<std::string_view> path) {
  return path && !path->empty() && path->front() == '/';
}

std::string join(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  // back() needs a non-empty directory, which is_absolute has ensured before each call.
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

}  // namespace

std::optional<std::string> web_data_directory(std::optional<std::string_view> xdg_data_home,
                                              std::optional<std::string_view> home,
                                              std::string_view identifier) {
  if (is_absolute(xdg_data_home)) return join(*xdg_data_home, identifier);
  if (is_absolute(home)) return join(join(*home, ".local/share"), identifier);
  return std::nullopt;
}

}  // namespace config
