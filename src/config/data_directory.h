#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace config {

// The web view's data directory derived from the application identifier under
// the XDG base-directory rules: $XDG_DATA_HOME/<identifier> when XDG_DATA_HOME
// is absolute, else <home>/.local/share/<identifier>. Nothing when neither
// gives an absolute path.
std::optional<std::string> web_data_directory(std::optional<std::string_view> xdg_data_home,
                                              std::optional<std::string_view> home,
                                              std::string_view identifier);

}  // namespace config
