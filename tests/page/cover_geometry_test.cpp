/*
 * Checks page::fully_covered, which tells whether the windows above a target rectangle hide
 * everything of it that lies on the screen. The first test runs a table of hand-placed windows;
 * the second tiles the target with a grid and takes single tiles out. Both share SCREEN and
 * TARGET, and each coordinate in the tables is worked out from those two.
 */
#include "page/cover_geometry.h"

#include <gtest/gtest.h>

namespace {

using page::ScreenRect;
using page::WindowAbove;

const ScreenRect SCREEN{0, 0, 1920, 1080};
// Spans x 100 up to 900 and y 100 up to 700, with the right and bottom edges exclusive: a window
// starting at x 900 lies beside it and covers nothing.
const ScreenRect TARGET{100, 100, 800, 600};

// A window opaque over its whole rectangle, so its list holds one entry. A WindowAbove with an
// empty list covers nothing.
WindowAbove plain(int x, int y, int width, int height) { return {{{x, y, width, height}}}; }

// A target with no area on the screen counts as covered even with no window above.
TEST(CoverGeometry, WindowsAboveCoverOrLeaveAStrip) {
  const struct {
    const char* what;
    ScreenRect target;
    std::vector<WindowAbove> above;
    bool covered;
  } cases[] = {
      {"nothing above", TARGET, {}, false},
      {"one window exactly over it", TARGET, {plain(100, 100, 800, 600)}, true},
      {"one larger window", TARGET, {plain(0, 0, 1920, 1080)}, true},
      {"one pixel left showing on the right", TARGET, {plain(100, 100, 799, 600)}, false},
      {"one pixel left showing at the top", TARGET, {plain(100, 101, 800, 600)}, false},
      {"two halves side by side",
       TARGET,
       {plain(100, 100, 400, 600), plain(500, 100, 400, 600)},
       true},
      {"two halves with a one-pixel gap",
       TARGET,
       {plain(100, 100, 400, 600), plain(501, 100, 399, 600)},
       false},
      {"four overlapping windows around a centre one",
       TARGET,
       {plain(50, 50, 500, 400), plain(450, 50, 500, 400), plain(50, 400, 500, 400),
        plain(450, 400, 500, 400)},
       true},
      {"four windows with a hole in the middle",
       TARGET,
       {plain(100, 100, 400, 300), plain(501, 100, 399, 300), plain(100, 400, 400, 300),
        plain(501, 400, 399, 300)},
       false},
      {"a shaped window declaring nothing opaque", TARGET, {WindowAbove{}}, false},
      {"a see-through window opaque in two bands",
       TARGET,
       {WindowAbove{{{100, 100, 800, 300}, {100, 400, 800, 300}}}},
       true},
      {"a window beside it", TARGET, {plain(900, 100, 400, 600)}, false},
      // Parts of ours off the screen show nothing: only what is on it counts.
      {"off the left edge, on-screen part covered",
       {-400, 100, 800, 600},
       {plain(0, 100, 400, 600)},
       true},
      {"off the left edge, one on-screen pixel column showing",
       {-400, 100, 800, 600},
       {plain(1, 100, 400, 600)},
       false},
      {"wholly off the screen", {2000, 100, 800, 600}, {}, true},
      {"an empty window of ours", {100, 100, 0, 0}, {}, true},
      {"an empty window above", TARGET, {plain(100, 100, 0, 600)}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::fully_covered(c.target, SCREEN, c.above), c.covered) << c.what;
  }
}

TEST(CoverGeometry, ManySmallWindowsTilingItAllCount) {
  // A grid of 10 x 10 tiles: every tile is needed, and any one missing shows.
  std::vector<WindowAbove> tiles;
  // Ten columns of 80 and ten rows of 60 fill the 800 by 600 target exactly, without overlap: the
  // last tile starts at 820, 640 and ends at 900, 700.
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      tiles.push_back(plain(100 + column * 80, 100 + row * 60, 80, 60));
    }
  }
  EXPECT_TRUE(page::fully_covered(TARGET, SCREEN, tiles));
  // The index is row * 10 + column, so these are the first corner, row 3 column 7 inside the grid,
  // and the last corner.
  for (size_t missing : {0u, 37u, 99u}) {
    std::vector<WindowAbove> holed = tiles;
    holed.erase(holed.begin() + static_cast<long>(missing));
    EXPECT_FALSE(page::fully_covered(TARGET, SCREEN, holed)) << "without tile " << missing;
  }
}

}  // namespace
