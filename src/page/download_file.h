#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "notify/notification_content.h"

namespace page {

// The name a download is saved under, from the name the server or the page
// suggested: no directory part, no control characters, no leading dot or
// space, at most 200 bytes (cut at a character boundary, the extension kept);
// "descarga" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// The file name of a PDF shown under `title` that has no name of its own:
// the title with ".pdf" unless it ends so already; empty for no title.
std::string document_file_name(std::string_view title);

// "name (n).ext" for n > 0; the name itself for n == 0.
std::string numbered_name(std::string_view name, int n);

// The user's download folder: the XDG download directory when it is
// configured, else "Downloads" in the home directory.
std::optional<std::string> download_directory(std::optional<std::string_view> xdg_download,
                                              std::optional<std::string_view> home);

// A hidden name in the download folder that the engine writes to until the
// download is complete. It names the process that writes it, so that a later
// run can tell a partial file of a run that ended from one still being written.
std::string temporary_download_name(long process, std::uint64_t random);

// The process named by one of our temporary names (or the engine's working
// name for it); nothing for any other name.
std::optional<long> temporary_download_writer(std::string_view name);

// Removes from `directory` the partial files that runs no longer running left
// (killed, crashed): only regular files under our own temporary names.
// Returns the names it removed.
std::vector<std::string> remove_stale_downloads(const std::string& directory,
                                                const std::function<bool(long)>& is_running);

// Moves the complete temporary file to the first free name of "name",
// "name (1).ext", "name (2).ext", … in `directory`, never replacing a file,
// and clears its execute bits. Returns the name it was kept under.
base::Result<std::string> keep_download(const std::string& temporary_path,
                                        const std::string& directory, std::string_view name);

// A short body (the server closed before the announced length) counts as a
// failure. An unknown length (0) or a recoded body cannot be compared.
bool download_complete(std::uint64_t received, std::uint64_t announced, bool recoded);

notify::NotificationContent download_finished_message(std::string_view name);
notify::NotificationContent download_failed_message(std::string_view name);

}  // namespace page
