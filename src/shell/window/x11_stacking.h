#pragma once

// Inside the shell only: what the X server says lies above a window of ours.

#include <gdk/gdk.h>

#include <optional>

#include "page/cover_geometry.h"

namespace shell {

// A top-level window of ours and every window stacked above it, in screen
// coordinates.
struct StackingAbove {
  page::ScreenRect ours;
  page::ScreenRect screen;
  std::vector<page::WindowAbove> above;
};

// Read from the window manager's stacking list (each managed window with its
// frame, minimised ones left out) or, where no window manager keeps one, from
// the root window's children. Nothing when the window is not on X11, not
// mapped, or not found in the stacking.
std::optional<StackingAbove> read_stacking_above(GdkWindow* ours);

// Asks the X server to report, on the root window, changes of its
// properties (the stacking list among them) and windows mapped, unmapped,
// moved or restacked. Keeps what the root already reported.
void watch_root_stacking(GdkDisplay* display);

// Whether an X event says the stacking or a window's place may have changed.
bool stacking_may_have_changed(GdkDisplay* display, const void* xevent);

}  // namespace shell
