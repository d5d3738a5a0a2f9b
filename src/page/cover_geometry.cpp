/*
 * Decides whether a rectangle is hidden by keeping the pieces of it that still show and cutting
 * each opaque rectangle out of all of them. fully_covered holds that list, subtract cuts one
 * piece, and intersection finds the part to cut. The pieces never overlap one another, and the
 * target is hidden exactly when none is left.
 */
#include "page/cover_geometry.h"

#include <algorithm>

namespace page {
namespace {

bool empty(const ScreenRect& r) { return r.width <= 0 || r.height <= 0; }

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
  int left = std::max(a.x, b.x);
  int top = std::max(a.y, b.y);
  int right = std::min(a.x + a.width, b.x + b.width);
  int bottom = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that lie apart give a negative side, which empty() catches: spans 0..10 and 15..20
  // give a width of 10 - 15 = -5.
  return {left, top, right - left, bottom - top};
}

// The parts of `piece` outside `hole`: at most four rectangles that do not
// overlap (the band above, the band below, and left and right between them).
void subtract(const ScreenRect& piece, const ScreenRect& hole, std::vector<ScreenRect>& out) {
  ScreenRect common = intersection(piece, hole);
  if (empty(common)) {
    out.push_back(piece);
    return;
  }
  int piece_bottom = piece.y + piece.height;
  int common_bottom = common.y + common.height;
  // A hole {4,4,2,2} in a piece {0,0,10,10} leaves {0,0,10,4}, {0,6,10,4}, {0,4,4,2} and
  // {6,4,4,2}. Where the hole reaches an edge of the piece, that part has a zero side and is
  // dropped below.
  const ScreenRect parts[] = {
      {piece.x, piece.y, piece.width, common.y - piece.y},
      {piece.x, common_bottom, piece.width, piece_bottom - common_bottom},
      {piece.x, common.y, common.x - piece.x, common.height},
      {common.x + common.width, common.y, piece.x + piece.width - (common.x + common.width),
       common.height},
  };
  for (const ScreenRect& part : parts) {
    if (!empty(part)) out.push_back(part);
  }
}

}  // namespace

bool fully_covered(const ScreenRect& target, const ScreenRect& screen,
                   const std::vector<WindowAbove>& above) {
  std::vector<ScreenRect> showing;
  ScreenRect on_screen = intersection(target, screen);
  if (!empty(on_screen)) showing.push_back(on_screen);
  std::vector<ScreenRect> left;
  for (const WindowAbove& window : above) {
    for (const ScreenRect& hole : window.opaque) {
      if (showing.empty()) return true;
      // After a swap this holds the previous round's pieces, so it must be emptied first.
      left.clear();
      for (const ScreenRect& piece : showing) subtract(piece, hole, left);
      showing.swap(left);
    }
  }
  return showing.empty();
}

}  // namespace page
