/*
 * Checks the Spanish texts and figures shown for downloads: sizes, time left, the progress line,
 * the launcher fraction and the actions of a row. RateEstimate is the one object with state:
 * observe_rate feeds it byte counts with their times, and seconds_left turns its rate into an
 * estimate. A total of 0 means throughout that the size is unknown.
 */
#include "page/download_progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using page::DownloadRowActions;
using page::DownloadRowState;

// Units step at 1000, and the unit is chosen after rounding: 999'949 stays "999,9 kB", while
// 999'960 would round to 1000,0 kB and so becomes "1,0 MB".
TEST(DownloadProgress, SizesInDecimalUnitsWithACommaMark) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},
      {999, "999 B"},
      {1000, "1,0 kB"},
      {12'345, "12,3 kB"},
      {999'949, "999,9 kB"},
      {999'960, "1,0 MB"},
      {1'234'567, "1,2 MB"},
      {5'000'000, "5,0 MB"},
      {3'400'000'000, "3,4 GB"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(page::byte_size_text(bytes), expected) << bytes;
  }
}

// Minutes below an hour are rounded to the nearest: 89 s is 1 min and 90 s is 2 min.
TEST(DownloadProgress, TimeLeftInTheLargestSensibleUnit) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "quedan 0 s"},       {20, "quedan 20 s"},        {59, "quedan 59 s"},
      {60, "quedan 1 min"},    {89, "quedan 1 min"},       {90, "quedan 2 min"},
      {3569, "quedan 59 min"}, {3600, "quedan 1 h 0 min"}, {3900, "quedan 1 h 5 min"},
  };
  for (const auto& [seconds, expected] : cases) {
    EXPECT_EQ(page::time_left_text(seconds), expected) << seconds;
  }
}

// Sizes are rounded but the percentage is cut down, so one byte short of 5'000'000 reads "5,0 MB"
// and still "99 %".
TEST(DownloadProgress, ProgressLine) {
  struct Case {
    std::uint64_t received, total;
    std::optional<std::uint64_t> left;
    const char* expected;
  };
  const Case cases[] = {
      {1'200'000, 5'000'000, 20, "1,2 MB de 5,0 MB · 24 % · quedan 20 s"},
      {1'200'000, 5'000'000, std::nullopt, "1,2 MB de 5,0 MB · 24 %"},
      // Not "100 %" until the last byte is in.
      {4'999'999, 5'000'000, 0, "5,0 MB de 5,0 MB · 99 % · quedan 0 s"},
      {5'000'000, 5'000'000, 0, "5,0 MB de 5,0 MB · 100 % · quedan 0 s"},
      // Unknown size: only what arrived, whatever the rate says.
      {1'200'000, 0, 20, "1,2 MB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page::download_progress_text(c.received, c.total, c.left), c.expected)
        << c.received << "/" << c.total;
  }
}

TEST(DownloadProgress, TimeLeftFollowsTheSmoothedRate) {
  page::RateEstimate rate;
  // The first sample only sets the starting point; there is no rate yet and so no estimate.
  page::observe_rate(rate, 0, 10.0);
  EXPECT_EQ(page::seconds_left(0, 5'000'000, rate.bytes_per_second), std::nullopt);
  page::observe_rate(rate, 200'000, 11.0);
  EXPECT_DOUBLE_EQ(rate.bytes_per_second, 200'000);
  // The first measured rate is taken whole: 4'800'000 bytes left at 200'000 per second make 24 s.
  EXPECT_EQ(page::seconds_left(200'000, 5'000'000, rate.bytes_per_second), 24u);
  // A sample too close to the last one is ignored, not taken as a spike.
  page::observe_rate(rate, 300'000, 11.01);
  EXPECT_DOUBLE_EQ(rate.bytes_per_second, 200'000);
  // A stall lowers the rate only partly.
  page::observe_rate(rate, 200'000, 12.0);
  // No bytes came since the sample at 11.0, and the old rate keeps 70 % of its weight: 200'000 *
  // 0.7 = 140'000.
  EXPECT_DOUBLE_EQ(rate.bytes_per_second, 140'000);
  // 4'800'000 / 140'000 is about 34.3, rounded up.
  EXPECT_EQ(page::seconds_left(200'000, 5'000'000, rate.bytes_per_second), 35u);
  // Unknown size, or nothing left.
  EXPECT_EQ(page::seconds_left(200'000, 0, rate.bytes_per_second), std::nullopt);
  EXPECT_EQ(page::seconds_left(5'000'000, 5'000'000, rate.bytes_per_second), 0u);
}

TEST(DownloadProgress, LauncherFigureForAllRunningDownloads) {
  struct Case {
    const char* name;
    std::vector<page::TransferAmount> running;
    std::optional<double> expected;
  };
  // Bytes are summed before dividing: 1'000 of 1'000 and 0 of 3'000 give 1'000 / 4'000 = 0.25,
  // where the mean of the two fractions would be 0.5. Downloads of unknown size alone give 0.0; no
  // value at all is kept for when nothing runs.
  const Case cases[] = {
      {"none running", {}, std::nullopt},
      {"one", {{1'000, 4'000}}, 0.25},
      {"weighed by size", {{1'000, 1'000}, {0, 3'000}}, 0.25},
      {"unknown sizes left out", {{1'000, 4'000}, {9'999, 0}}, 0.25},
      {"only unknown sizes", {{9'999, 0}}, 0.0},
      {"more than announced counts as all", {{5'000, 4'000}}, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page::overall_fraction(c.running), c.expected) << c.name;
  }
  EXPECT_EQ(page::download_fraction(500, 0), std::nullopt);
  EXPECT_EQ(page::download_fraction(500, 1000), 0.5);
}

TEST(DownloadProgress, ActionsAndOutcomeOfARow) {
  struct Case {
    DownloadRowState state;
    DownloadRowActions actions;
    const char* outcome;
  };
  // Actions not named in an initializer are false. Only a finished row shows the byte count passed
  // in.
  const Case cases[] = {
      {DownloadRowState::Running, {.cancel = true}, ""},
      {DownloadRowState::Finished,
       {.open = true, .show_in_folder = true, .dismiss = true},
       "1,2 MB · Completada"},
      {DownloadRowState::Failed, {.retry = true, .dismiss = true}, "La descarga falló"},
      {DownloadRowState::Cancelled, {.retry = true, .dismiss = true}, "Cancelada"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page::download_row_actions(c.state), c.actions) << static_cast<int>(c.state);
    EXPECT_EQ(page::download_outcome_text(c.state, 1'234'567), c.outcome)
        << static_cast<int>(c.state);
  }
}

}  // namespace
