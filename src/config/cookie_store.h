#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace config {

enum class CookieStoreState {
  Usable,   // absent, empty (the engine lays out its tables), or a sound store
  Damaged,  // not a database, a damaged one, or one without the engine's table
  Unknown,  // could not be judged (busy, locked, unreadable): leave it be
};

// Reads the engine's cookie database at `path` without changing it.
CookieStoreState check_cookie_store(const std::string& path);

// Renames the store, with its journal files, to a name that says it is
// damaged and when it was put aside, in the same directory; deletes nothing.
// The new path of the store, or nothing when it could not be moved.
std::optional<std::string> move_cookie_store_aside(const std::string& path, std::time_t now);

}  // namespace config
