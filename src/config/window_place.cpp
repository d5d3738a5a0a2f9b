#include "config/window_place.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "config/small_file.h"

namespace config {
namespace {

// X11 keeps coordinates and sizes in 16 bits.
constexpr int MAX_COORDINATE = 32767;
constexpr std::size_t MAX_FILE_BYTES = 256;

// The top strip of a window, where its title bar is, and how much of it
// must lie on one work area for the user to take hold of it.
constexpr int TITLE_STRIP = 40;
constexpr int GRIP_WIDTH = 120;
constexpr int GRIP_HEIGHT = 20;

// The file's lines, in the order written.
struct Field {
  std::string_view name;
  int low;
  int high;
};
constexpr Field FIELDS[] = {
    {"x", -MAX_COORDINATE, MAX_COORDINATE},
    {"y", -MAX_COORDINATE, MAX_COORDINATE},
    {"width", 1, MAX_COORDINATE},
    {"height", 1, MAX_COORDINATE},
    {"maximised", 0, 1},
};

std::optional<int> parse_integer(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The length of the overlap of [a, a + a_length) and [b, b + b_length).
int overlap(int a, int a_length, int b, int b_length) {
  return std::max(0, std::min(a + a_length, b + b_length) - std::max(a, b));
}

// Where a side of `length` sits centred on [start, start + room), or at its
// start when it does not fit.
int centred(int start, int room, int length) { return start + std::max(0, (room - length) / 2); }

}  // namespace

std::optional<WindowPlace> read_window_place(const std::string& path) {
  std::optional<std::string> text = read_small_file(path, MAX_FILE_BYTES);
  if (!text) return std::nullopt;
  std::optional<int> values[std::size(FIELDS)];
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t line_end = rest.find('\n');
    std::string_view line = rest.substr(0, line_end);
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
    if (line.empty()) continue;
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view name = line.substr(0, space);
    std::size_t index = 0;
    while (index < std::size(FIELDS) && FIELDS[index].name != name) ++index;
    if (index == std::size(FIELDS)) continue;
    if (values[index]) return std::nullopt;
    values[index] = parse_integer(line.substr(space + 1), FIELDS[index].low, FIELDS[index].high);
    if (!values[index]) return std::nullopt;
  }
  for (const std::optional<int>& value : values) {
    if (!value) return std::nullopt;
  }
  return WindowPlace{*values[0], *values[1], *values[2], *values[3], *values[4] == 1};
}

base::Status write_window_place(const std::string& path, const WindowPlace& place) {
  char text[128];
  std::snprintf(text, sizeof text, "x %d\ny %d\nwidth %d\nheight %d\nmaximised %d\n", place.x,
                place.y, place.width, place.height, place.maximised ? 1 : 0);
  return replace_file(path, text, "window place");
}

bool within_reach(const WindowPlace& place, const std::vector<ScreenArea>& work_areas) {
  int grip_width = std::min(GRIP_WIDTH, place.width);
  int grip_height = std::min(GRIP_HEIGHT, place.height);
  int strip = std::min(TITLE_STRIP, place.height);
  return std::any_of(work_areas.begin(), work_areas.end(), [&](const ScreenArea& area) {
    return overlap(place.x, place.width, area.x, area.width) >= grip_width &&
           overlap(place.y, strip, area.y, area.height) >= grip_height;
  });
}

WindowPlace restored_place(const WindowPlace& kept, WindowSize minimum,
                           const std::vector<ScreenArea>& work_areas, const ScreenArea& opening) {
  WindowPlace place = kept;
  place.width = std::max(kept.width, minimum.width);
  place.height = std::max(kept.height, minimum.height);
  if (within_reach(place, work_areas)) return place;
  place.width = std::max(std::min(place.width, opening.width), minimum.width);
  place.height = std::max(std::min(place.height, opening.height), minimum.height);
  place.x = centred(opening.x, opening.width, place.width);
  place.y = centred(opening.y, opening.height, place.height);
  return place;
}

}  // namespace config
