#include "config/small_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace config {
namespace {

bool write_all(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> read_small_file(const std::string& path, std::size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string content(limit + 1, '\0');
  std::size_t length = 0;
  while (length < content.size()) {
    ssize_t n = read(fd, content.data() + length, content.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) length = content.size();  // unreadable: as too long
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
  }
  close(fd);
  if (length > limit) return std::nullopt;
  content.resize(length);
  return content;
}

base::Status replace_file(const std::string& path, std::string_view text, std::string_view what) {
  std::string failure = "cannot write the " + std::string(what) + ": ";
  std::string temporary = path + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return base::Error{failure + std::strerror(errno)};
  bool ok = write_all(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    return base::Error{failure + reason};
  }
  return base::success();
}

}  // namespace config
