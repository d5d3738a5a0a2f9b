#pragma once

#include <string>
#include <string_view>

namespace notify {

// Shown as the sender of our notifications when the executable's path cannot
// be read.
inline constexpr std::string_view FALLBACK_APP_NAME = "vidrana-desktop";

// The last component of the executable's path, as valid UTF-8 (invalid bytes
// replaced); the fallback name when the path is empty or ends in no name.
std::string app_name_from_executable_path(std::string_view executable_path);

// The application name for the running process, from the link /proc/self/exe.
std::string running_executable_app_name();

}  // namespace notify
