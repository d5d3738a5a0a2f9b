/*
 * Keeps one number as text on disk: reading falls back to 1.0 on anything doubtful, while writing
 * fills a sibling file and renames it over the old one. The limits are applied on reading alone.
 */
#include "config/zoom_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace config {
namespace {

constexpr double MIN_LEVEL = 0.25;
constexpr double MAX_LEVEL = 5.0;

bool write_all(int fd, const std::string& text) {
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

double read_zoom_level(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 1.0;
  char buffer[64];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  // A full buffer may hold only the start of a longer file, so it is refused rather than parsed.
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) return 1.0;
  std::size_t length = static_cast<std::size_t>(n);
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == ' ')) --length;
  double level = 0;
  auto [end, error] = std::from_chars(buffer, buffer + length, level);
  if (error != std::errc() || end != buffer + length) return 1.0;
  // from_chars also accepts "nan", which fails both comparisons; the negated form sends it to 1.0
  // as well.
  if (!(level >= MIN_LEVEL && level <= MAX_LEVEL)) return 1.0;
  return level;
}

base::Status write_zoom_level(const std::string& path, double level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g\n", level);
  std::string temporary = path + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return base::Error{std::string("cannot write the zoom level: ") + std::strerror(errno)};
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // empty file.
  bool ok = write_all(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    // Taken before unlink, which may overwrite errno.
    std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    return base::Error{"cannot write the zoom level: " + reason};
  }
  return base::success();
}

}  // namespace config
