#pragma once

// Which of the addresses a drop carries are the user's local files that the
// page is handed, and whether they fit the bound of one drop.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace page {

// All the files of one drop together; reading more would hold the window
// and the page for too long.
inline constexpr std::uint64_t DROP_BOUND_BYTES = std::uint64_t{100} * 1024 * 1024;

// The addresses of a text/uri-list, in order: no comments, no blank lines.
std::vector<std::string> uri_list_entries(std::string_view text);

// The path of a file:// address of this machine (no host, or "localhost"),
// decoded; nothing for any other address or one that is not a plain path.
std::optional<std::string> local_path_of_uri(std::string_view uri);

// One dropped address, as the file system showed it when it was opened.
struct DroppedEntry {
  bool local = false;    // a local path that could be opened
  bool regular = false;  // a regular file, not a folder or a device
  std::uint64_t size = 0;
};

enum class DropVerdict {
  NotFiles,  // no file to hand over: the drop goes on as the engine does it
  Deliver,   // the entries in `delivered` are read and handed to the page
  TooBig,    // refused, with a word to the user
};

struct DropDecision {
  DropVerdict verdict = DropVerdict::NotFiles;
  std::vector<std::size_t> delivered;  // indices into the entries
  std::uint64_t total = 0;
};

DropDecision decide_drop(const std::vector<DroppedEntry>& entries,
                         std::uint64_t bound = DROP_BOUND_BYTES);

}  // namespace page
