#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

namespace config {

// What became of the web view's data directory at start.
struct PreparedDataDirectory {
  // True when the directory, and the cookie file in it, are the user's own and
  // readable and writable by the user alone: the session may be kept there.
  bool keep_session = false;
  // Lines for standard error: what was left untouched because it is not ours,
  // and where a damaged cookie store was moved.
  std::vector<std::string> notes;
};

// Makes the data directory (and its missing parents) and narrows its mode and
// that of the file "cookies" in it to the user alone, but only where they are
// the user's own: a directory owned by `user` and not shared (no sticky bit),
// reached either directly or through a symbolic link whose target is such a
// directory, and a regular cookie file owned by `user` that is not a link.
// Anything else at those paths, a file, someone else's or a shared directory,
// is never changed. A damaged cookie store in our own directory is moved aside
// (named with `now`) so that the engine starts a fresh one.
PreparedDataDirectory prepare_data_directory(const std::string& directory, uid_t user,
                                             std::time_t now);

}  // namespace config
