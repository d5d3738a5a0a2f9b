/*
 * Writes zoom levels to a file in a fresh temporary directory and reads them back, then gives the
 * reader missing and damaged files. Reading reports no error: what can't be used comes back as
 * 1.0, while a failed write returns false.
 */
#include "config/zoom_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ZoomFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoom-file-XXXXXX";
    directory_ = mkdtemp(pattern);
    path_ = directory_ + "/" + config::ZOOM_FILE_NAME;
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string directory_;
  std::string path_;
};

TEST_F(ZoomFile, WrittenLevelReadsBackAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(config::write_zoom_level(path_, 1.25));
  EXPECT_DOUBLE_EQ(config::read_zoom_level(path_), 1.25);
  ASSERT_TRUE(config::write_zoom_level(path_, 0.8));
  EXPECT_DOUBLE_EQ(config::read_zoom_level(path_), 0.8);
  // Two writes leave one entry, the level file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

TEST_F(ZoomFile, MissingOrDamagedFileMeansOneHundredPercent) {
  EXPECT_DOUBLE_EQ(config::read_zoom_level(path_), 1.0);
  // Besides broken text, 99 and the values not above zero are refused as levels, and 1e400
  // overflows a double.
  for (const char* content : {"", "abc", "1.5x", "nan", "-2", "0", "99", "1e400", "\n"}) {
    std::ofstream(path_) << content;
    EXPECT_DOUBLE_EQ(config::read_zoom_level(path_), 1.0) << content;
  }
  // A hundred ones still form a finite double, about 1.1e99.
  std::ofstream(path_) << std::string(100, '1');
  EXPECT_DOUBLE_EQ(config::read_zoom_level(path_), 1.0);
}

TEST_F(ZoomFile, AnUnwritableDirectoryIsAnError) {
  EXPECT_FALSE(config::write_zoom_level(directory_ + "/missing/zoom", 1.1));
}

}  // namespace
