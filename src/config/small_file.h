#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace config {

// The small files the program keeps in its data directory.

// The file's whole content; nothing when it is missing, unreadable, a
// symbolic link or longer than `limit` bytes.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit);

// Replaces the file at `path` with `text` whole, or leaves it as it was: the
// text goes to a temporary file beside it, is flushed to disk and renamed over
// it, so a crash or a full disk never leaves a partial file. `what` names the
// content in the error.
base::Status replace_file(const std::string& path, std::string_view text, std::string_view what);

}  // namespace config
