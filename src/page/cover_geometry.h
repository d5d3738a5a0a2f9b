#pragma once

#include <vector>

namespace page {

// A rectangle in screen coordinates; empty when either side is not positive.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What one window stacked above ours hides of the screen: the rectangles it
// paints opaquely (one, its bounds, for a plain window; none for a shaped or
// see-through window that declares no opaque part).
struct WindowAbove {
  std::vector<ScreenRect> opaque;
};

// Whether no pixel of `target` that lies on `screen` is left showing by the
// windows above it. A window wholly off the screen is covered.
bool fully_covered(const ScreenRect& target, const ScreenRect& screen,
                   const std::vector<WindowAbove>& above);

}  // namespace page
