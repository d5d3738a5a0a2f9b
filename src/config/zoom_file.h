#pragma once

#include <string>

#include "base/result.h"

namespace config {

// The page zoom the user chose, kept as text in a file of the data directory.
inline constexpr const char* ZOOM_FILE_NAME = "zoom";

// 1.0 (100 %) when the file is missing, damaged or out of range.
double read_zoom_level(const std::string& path);

// Replaces the file atomically: a crash while writing leaves the old level.
base::Status write_zoom_level(const std::string& path, double level);

}  // namespace config
