#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace config {

// Where the main window was left, kept as text in a file of the data
// directory: one "name value" line each for x, y, width, height and
// maximised (0 or 1). The rectangle is the window's unmaximised one, as the
// toolkit reports it: its position (the frame's corner, under a window
// manager) and its inner size.
inline constexpr const char* WINDOW_PLACE_FILE_NAME = "window-place";

struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximised = false;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// Nothing when the file is missing or damaged: a line missing, repeated or
// unreadable, or a number out of range (an X screen's coordinates, a side
// of at least one pixel). Lines of other names are left alone.
std::optional<WindowPlace> read_window_place(const std::string& path);

// Replaces the file atomically: a crash while writing leaves the old place.
base::Status write_window_place(const std::string& path, const WindowPlace& place);

// A monitor's work area (the screen less its panels), in screen coordinates.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

// Whether a window at `place` can be reached with the mouse: some work area
// holds a piece of its top strip, where a title bar is, wide and tall enough
// to take hold of.
bool within_reach(const WindowPlace& place, const std::vector<ScreenArea>& work_areas);

// The place a window about to be shown takes from the kept one: its size, no
// smaller than `minimum`, and its place, or, when that is out of reach (a
// monitor unplugged), centred on `opening`, the work area it opens on, and no
// larger than it unless the minimum is. Maximised stays as kept.
WindowPlace restored_place(const WindowPlace& kept, WindowSize minimum,
                           const std::vector<ScreenArea>& work_areas, const ScreenArea& opening);

}  // namespace config
