#include "config/zoom_file.h"

#include <charconv>
#include <cstdio>

#include "config/small_file.h"

namespace config {
namespace {

constexpr double MIN_LEVEL = 0.25;
constexpr double MAX_LEVEL = 5.0;

}  // namespace

double read_zoom_level(const std::string& path) {
  std::optional<std::string> text = read_small_file(path, 63);
  if (!text) return 1.0;
  std::size_t length = text->size();
  while (length > 0 && ((*text)[length - 1] == '\n' || (*text)[length - 1] == ' ')) --length;
  const char* begin = text->data();
  double level = 0;
  auto [end, error] = std::from_chars(begin, begin + length, level);
  if (error != std::errc() || end != begin + length) return 1.0;
  if (!(level >= MIN_LEVEL && level <= MAX_LEVEL)) return 1.0;
  return level;
}

base::Status write_zoom_level(const std::string& path, double level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g\n", level);
  return replace_file(path, text, "zoom level");
}

}  // namespace config
