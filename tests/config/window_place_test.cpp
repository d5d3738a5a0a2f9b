/*
 * Tests the file that keeps a window's place, and the geometry that decides whether a kept place
 * can still be used. The file tests share a fixture with a directory of its own and cover round
 * trips, damaged content and failed writes. The geometry tests touch no files: they run tables of
 * rectangles through within_reach and restored_place against the two monitors in TWO_MONITORS. In
 * the tables, a failing row prints its content or its reason.
 */
#include "config/window_place.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using config::ScreenArea;
using config::WindowPlace;

class WindowPlaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/window-place-XXXXXX";
    directory_ = mkdtemp(pattern);
    path_ = directory_ + "/" + config::WINDOW_PLACE_FILE_NAME;
  }
  // Removes whole trees, since some tests make folders inside the directory.
  void TearDown() override { fs::remove_all(directory_); }
  std::string directory_;
  std::string path_;
};

TEST_F(WindowPlaceFile, WrittenPlaceReadsBackAndLeavesNoTemporaryFile) {
  // Both rounds use one path, so the second write has to replace an existing file. The two places
  // differ in every field, so nothing left from the first could pass for the second.
  for (WindowPlace place :
       {WindowPlace{-40, 1200, 1500, 950, true}, WindowPlace{210, 65, 1360, 860, false}}) {
    ASSERT_TRUE(config::write_window_place(path_, place));
    EXPECT_EQ(config::read_window_place(path_), place);
  }
  // The one entry is the place file itself; a temporary file left beside it would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

TEST_F(WindowPlaceFile, ReadsWhatAPersonWouldWrite) {
  struct Case {
    const char* content;
    std::optional<WindowPlace> expected;
  };
  const WindowPlace usual{100, 80, 1500, 950, false};
  // The rows fix the edges of each range: 32767 is read and 32768 refused, a height of 1 is read
  // and a width of 0 refused, and maximised takes 0 or 1 but not 2. One bad line spoils the whole
  // file, with no default put in its place.
  const Case cases[] = {
      {"x 100\ny 80\nwidth 1500\nheight 950\nmaximised 0\n", usual},
      // Any order, blank lines, no final newline, lines of other names.
      {"maximised 0\n\nheight 950\nwidth 1500\nmonitor 2\ny 80\nx 100", usual},
      {"x -32767\ny 32767\nwidth 32767\nheight 1\nmaximised 1\n",
       WindowPlace{-32767, 32767, 32767, 1, true}},
      // Damaged: a line missing, repeated, unreadable or without a value.
      {"", std::nullopt},
      {"x 100\ny 80\nwidth 1500\nheight 950\n", std::nullopt},
      {"x 100\nx 100\ny 80\nwidth 1500\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\ny 80\nwidth 1500px\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\ny 80\nwidth 15.5\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\ny\nwidth 1500\nheight 950\nmaximised 0\n", std::nullopt},
      {"x  100\ny 80\nwidth 1500\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\r\ny 80\r\nwidth 1500\r\nheight 950\r\nmaximised 0\r\n", std::nullopt},
      {"\x7f"
       "ELF\x02\x01\x01\0\0\0garbage",
       std::nullopt},
      // Out of range.
      {"x 32768\ny 80\nwidth 1500\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\ny -99999999999\nwidth 1500\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\ny 80\nwidth 0\nheight 950\nmaximised 0\n", std::nullopt},
      {"x 100\ny 80\nwidth 1500\nheight -950\nmaximised 0\n", std::nullopt},
      {"x 100\ny 80\nwidth 1500\nheight 950\nmaximised 2\n", std::nullopt},
  };
  // Has to come before the loop, whose first row creates the file.
  EXPECT_EQ(config::read_window_place(path_), std::nullopt) << "missing";
  for (const Case& c : cases) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read back.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_EQ(config::read_window_place(path_), c.expected) << c.content;
  }
  // Far longer than any place: not ours.
  std::ofstream(path_, std::ios::trunc) << "x 100\ny 80\nwidth 1500\nheight 950\nmaximised 0\n"
                                        << std::string(1000, '\n');
  // The five lines are valid and blank lines are allowed, so it is the length alone that gets this
  // refused.
  EXPECT_EQ(config::read_window_place(path_), std::nullopt);
  // A folder where the file should be.
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_EQ(config::read_window_place(path_), std::nullopt);
}

TEST_F(WindowPlaceFile, AnUnwritableDirectoryIsAnErrorAndLeavesTheKeptPlace) {
  // The parent folder does not exist, and the write fails rather than making it.
  EXPECT_FALSE(config::write_window_place(directory_ + "/missing/window-place", {}));
  const WindowPlace kept{100, 80, 1500, 950, false};
  ASSERT_TRUE(config::write_window_place(path_, kept));
  // The temporary file's name taken by a folder: the rename never happens.
  fs::create_directory(path_ + ".new");
  // Something inside keeps the folder from being removed as an empty one would be.
  fs::create_directory(path_ + ".new/x");
  EXPECT_FALSE(config::write_window_place(path_, {0, 0, 900, 600, true}));
  EXPECT_EQ(config::read_window_place(path_), kept);
}

// Two monitors side by side, the left one with a panel along its top.
const std::vector<ScreenArea> TWO_MONITORS = {{0, 32, 1920, 1048}, {1920, 0, 1280, 1024}};

TEST(WindowPlaceReach, ATitleStripOnSomeWorkAreaIsWithinReach) {
  struct Case {
    WindowPlace place;
    bool reachable;
    const char* why;
  };
  // The right monitor ends at 1920 + 1280 = 3200, so a left edge at 3080 leaves 120 px, the least
  // width that passes, and 3081 leaves 119. The left one ends at 32 + 1048 = 1080, so a top at
  // 1060 leaves 20 px, the least height, and 1061 leaves 19.
  const Case cases[] = {
      {{100, 80, 1500, 950}, true, "wholly on the left monitor"},
      {{1800, 100, 1000, 700}, true, "across both monitors"},
      {{3000, 100, 1000, 700}, true, "its left 200 px on the right monitor"},
      {{3080, 100, 1000, 700}, true, "exactly the grip's width on the right monitor"},
      {{3081, 100, 1000, 700}, false, "less than the grip's width on the right monitor"},
      {{-1400, 200, 1500, 950}, false, "only 100 px on the left of the left monitor"},
      {{100, 1061, 1500, 950}, false, "less than the grip's height left at the foot"},
      {{100, 1060, 1500, 950}, true, "the grip's height left at the foot"},
      {{100, 1200, 1500, 950}, false, "below the left monitor"},
      {{100, -10, 1500, 950}, false, "its title strip under the panel"},
      {{100, 0, 1500, 950}, false, "only 8 px of the strip below the panel"},
      {{2000, 1010, 900, 600}, false, "below the shorter right monitor"},
      {{2000, 1004, 900, 600}, true, "at the foot of the right monitor"},
      {{5000, 3000, 1500, 950}, false, "far off every monitor"},
      {{-8000, -8000, 900, 600}, false, "far off on the other side"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(config::within_reach(c.place, TWO_MONITORS), c.reachable) << c.why;
  }
  EXPECT_FALSE(config::within_reach({100, 80, 1500, 950}, {})) << "no monitor at all";
}

TEST(WindowPlaceRestore, KeptPlaceWithinReachIsKeptAndOtherwiseCentredOnTheOpeningScreen) {
  // The minimum wins over the screen's size: in the last check 900 by 600 is kept on a screen of
  // 800 by 480, placed at 0, 0 where centring would give -50, -60.
  const config::WindowSize minimum{900, 600};
  const ScreenArea opening = TWO_MONITORS[0];
  struct Case {
    WindowPlace kept;
    WindowPlace restored;
    const char* why;
  };
  // Centring goes by the work area, panel excluded: 1500 by 950 on the left monitor gives x =
  // (1920 - 1500) / 2 = 210 and y = 32 + (1048 - 950) / 2 = 81. The size is settled first, so 200
  // by 100 grows to 900 by 600 and then lands at 510, 256. A place within reach keeps its corner
  // even when its size is raised.
  const Case cases[] = {
      {{100, 80, 1500, 950, false}, {100, 80, 1500, 950, false}, "as it was left"},
      {{100, 80, 1500, 950, true}, {100, 80, 1500, 950, true}, "maximised, with its own place"},
      {{100, 80, 400, 300, false}, {100, 80, 900, 600, false}, "never below the minimum"},
      {{5000, 3000, 1500, 950, false}, {210, 81, 1500, 950, false}, "off screen: centred"},
      {{5000, 3000, 1500, 950, true}, {210, 81, 1500, 950, true}, "centred, still maximised"},
      {{5000, 3000, 2500, 1400, false}, {0, 32, 1920, 1048, false}, "no larger than the screen"},
      {{-9000, 0, 200, 100, false}, {510, 256, 900, 600, false}, "centred at the minimum"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(config::restored_place(c.kept, minimum, TWO_MONITORS, opening), c.restored) << c.why;
  }
  // A screen smaller than the minimum: the minimum, from its corner.
  EXPECT_EQ(config::restored_place({5000, 0, 1500, 950, false}, minimum, {}, {0, 0, 800, 480}),
            (WindowPlace{0, 0, 900, 600, false}));
}

}  // namespace
