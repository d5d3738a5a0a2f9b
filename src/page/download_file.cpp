/*
 * Names downloads and moves them from a temporary file to their final place. A temporary name
 * carries the id of the process writing it, so that remove_stale_downloads can later tell
 * leftovers from files still in use. keep_download then gives a complete file its visible name,
 * adding a number when that name is taken. The remaining functions clean suggested names, choose
 * the directory, judge completeness and build the messages.
 */
#include "page/download_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/user_texts.h"
#include "page/header_value.h"

namespace page {
namespace {

// temporary_download_name writes these and temporary_download_writer looks for them; after a
// change, leftovers under the former names are no longer recognised.
constexpr std::string_view TEMPORARY_PREFIX = ".vidrana-descarga-";
constexpr std::string_view TEMPORARY_SUFFIX = ".part";
// The engine writes under the destination's name with this added until done.
constexpr std::string_view ENGINE_WORKING_SUFFIX = ".wkdownload";

// Bytes, not characters. The longest number, " (9999)", adds 7 more, which stays below the usual
// Linux limit of 255.
constexpr std::size_t MAX_NAME_BYTES = 200;
constexpr int MAX_NUMBERED = 9999;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back to the start of a UTF-8 character: "año" cut at 2 bytes would split the ñ, so only
// "a" is kept.
std::string cut_at_character(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  while (bytes > 0 && continuation_byte(text[bytes])) --bytes;
  return std::string(text.substr(0, bytes));
}

// The dot belongs to the extension. Without a dot, or with only a leading one, the extension is
// empty and starts at the end of the name.
std::size_t extension_start(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name.size();
  return dot;
}

// Hard links fail with EEXIST instead of replacing: the fallback where the
// file system has no no-replace rename.
int move_without_replacing(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean the rename is unsupported. Others, EEXIST above all, stay in errno
  // for keep_download to read.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (link(from, to) != 0) return -1;
  unlink(from);
  return 0;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 characters stay whole.
    if (byte < 0x20 || byte == 0x7F) continue;
    name.push_back(c);
  }
  // Leading dots would hide the file, and "." or ".." would name a directory; those two end up
  // empty and get the fallback name.
  std::size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return std::string(texts::UNNAMED_DOWNLOAD);
  if (name.size() > MAX_NAME_BYTES) {
    std::size_t dot = extension_start(name);
    std::string_view extension = std::string_view(name).substr(dot);
    // The limit counts the dot. A longer ending is dropped, while a short one survives the cut:
    // 300 bytes plus ".pdf" become 196 + 4.
    if (extension.size() > 20) extension = {};
    name = cut_at_character(name.substr(0, dot), MAX_NAME_BYTES - extension.size()) +
           std::string(extension);
  }
  return name;
}

std::string document_file_name(std::string_view title) {
  if (title.empty()) return "";
  bool named_pdf =
      title.size() >= 4 && equals_ignoring_case(title.substr(title.size() - 4), ".pdf");
  return named_pdf ? std::string(title) : std::string(title) + ".pdf";
}

// Number 0 is the plain name; "report.pdf" with 2 gives "report (2).pdf".
std::string numbered_name(std::string_view name, int n) {
  if (n == 0) return std::string(name);
  std::size_t dot = extension_start(name);
  return std::string(name.substr(0, dot)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(dot));
}

std::optional<std::string> download_directory(std::optional<std::string_view> xdg_download,
                                              std::optional<std::string_view> home) {
  // A relative path counts as unset, since it would depend on the working directory.
  if (xdg_download && !xdg_download->empty() && xdg_download->front() == '/') {
    return std::string(*xdg_download);
  }
  if (home && !home->empty() && home->front() == '/') return std::string(*home) + "/Downloads";
  return std::nullopt;
}

std::string temporary_download_name(long process, std::uint64_t random) {
  char text[48];
  // Padded to 16 digits because the reader accepts exactly that many: 255 is written as
  // 00000000000000ff.
  std::snprintf(text, sizeof text, "%ld-%016llx", process, static_cast<unsigned long long>(random));
  return std::string(TEMPORARY_PREFIX) + text + std::string(TEMPORARY_SUFFIX);
}

std::optional<long> temporary_download_writer(std::string_view name) {
  if (name.ends_with(ENGINE_WORKING_SUFFIX)) name.remove_suffix(ENGINE_WORKING_SUFFIX.size());
  if (!name.starts_with(TEMPORARY_PREFIX) || !name.ends_with(TEMPORARY_SUFFIX)) return std::nullopt;
  name.remove_prefix(TEMPORARY_PREFIX.size());
  name.remove_suffix(TEMPORARY_SUFFIX.size());
  std::size_t dash = name.find('-');
  // At most nine digits, so the number below cannot overflow even a 32-bit long.
  if (dash == std::string_view::npos || dash == 0 || dash > 9) return std::nullopt;
  std::string_view random = name.substr(dash + 1);
  if (random.size() != 16 ||
      random.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return std::nullopt;
  }
  long process = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    process = process * 10 + (c - '0');
  }
  if (process <= 0) return std::nullopt;
  return process;
}

std::vector<std::string> remove_stale_downloads(const std::string& directory,
                                                const std::function<bool(long)>& is_running) {
  std::vector<std::string> removed;
  DIR* folder = opendir(directory.c_str());
  if (folder == nullptr) return removed;
  while (const dirent* entry = readdir(folder)) {
    std::optional<long> writer = temporary_download_writer(entry->d_name);
    // Foreign names and files whose writer still runs are left alone.
    if (!writer || is_running(*writer)) continue;
    // Regular files only, never through a link.
    struct stat status {};
    if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    if (unlinkat(dirfd(folder), entry->d_name, 0) == 0) removed.emplace_back(entry->d_name);
  }
  closedir(folder);
  return removed;
}

base::Result<std::string> keep_download(const std::string& temporary_path,
                                        const std::string& directory, std::string_view name) {
  struct stat status {};
  if (lstat(temporary_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return base::Error{"the downloaded file is missing"};
  }
  // Drops the execute and set-id bits and keeps the rest: 0755 becomes 0644.
  chmod(temporary_path.c_str(), status.st_mode & 0666);
  for (int n = 0; n <= MAX_NUMBERED; ++n) {
    std::string candidate = numbered_name(name, n);
    std::string target = directory + "/" + candidate;
    // The move itself tests whether the name is free, so a file created meanwhile is not
    // overwritten. It works only within one file system.
    if (move_without_replacing(temporary_path.c_str(), target.c_str()) == 0) return candidate;
    // Only a taken name is worth another number; any other error ends the search.
    if (errno != EEXIST)
      return base::Error{std::string("cannot keep the download: ") + std::strerror(errno)};
  }
  return base::Error{"no free name for the download"};
}

bool download_complete(std::uint64_t received, std::uint64_t announced, bool recoded) {
  // With no announced size, or with recoded content, the byte counts are not compared and the
  // download counts as complete.
  if (announced == 0 || recoded) return true;
  return received == announced;
}

notify::NotificationContent download_finished_message(std::string_view name) {
  return {std::string(texts::DOWNLOAD_FINISHED_TITLE), texts::download_finished_body(name)};
}

notify::NotificationContent download_failed_message(std::string_view name) {
  return {std::string(texts::DOWNLOAD_FAILED_TITLE), texts::download_failed_body(name)};
}

}  // namespace page
