/*
 * Each test drives one AutomaticDownloads state through decide_download and
 * answer_downloads_question, with every download given as a site, a click flag and an id. The
 * state is kept apart by site: the first download without a click proceeds, the second raises the
 * question, and later ones wait until the answer gives their verdicts. The order of the calls
 * matters, because a verdict depends on the ones before it.
 */
#include "page/automatic_downloads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using page::DownloadVerdict;
using page::HeldDownload;

constexpr std::string_view SITE = "https://app.vidrana.test";
constexpr std::string_view OTHER = "https://otro.example";

TEST(AutomaticDownloads, FirstProceedsThenTheSiteIsAskedOnceAndTheAnswerHolds) {
  page::AutomaticDownloads downloads;
  EXPECT_EQ(page::decide_download(downloads, SITE, false, 1), DownloadVerdict::Proceed);
  EXPECT_EQ(page::decide_download(downloads, SITE, false, 2), DownloadVerdict::Ask);
  EXPECT_EQ(page::decide_download(downloads, SITE, false, 3), DownloadVerdict::Hold);
  // A click still downloads while the question is open; other sites are apart.
  EXPECT_EQ(page::decide_download(downloads, SITE, true, 4), DownloadVerdict::Proceed);
  EXPECT_EQ(page::decide_download(downloads, OTHER, false, 5), DownloadVerdict::Proceed);

  // The download that raised the question waits too, so the answer returns ids 2 and 3 in order of
  // arrival. Id 1 and the click with id 4 had already proceeded and do not come back.
  EXPECT_EQ(
      page::answer_downloads_question(downloads, SITE, true),
      (std::vector<HeldDownload>{{2, DownloadVerdict::Proceed}, {3, DownloadVerdict::Proceed}}));
  EXPECT_EQ(page::decide_download(downloads, SITE, false, 6), DownloadVerdict::Proceed);
  // An answer nobody asked for, or a second one, changes nothing.
  EXPECT_TRUE(page::answer_downloads_question(downloads, SITE, false).empty());
  EXPECT_TRUE(page::answer_downloads_question(downloads, "https://nadie.example", true).empty());
  EXPECT_EQ(page::decide_download(downloads, SITE, false, 7), DownloadVerdict::Proceed);
}

TEST(AutomaticDownloads, ARefusalCancelsTheHeldOnesAndLaterOnesButNotClicks) {
  page::AutomaticDownloads downloads;
  page::decide_download(downloads, SITE, false, 1);
  ASSERT_EQ(page::decide_download(downloads, SITE, false, 2), DownloadVerdict::Ask);
  EXPECT_EQ(page::answer_downloads_question(downloads, SITE, false),
            (std::vector<HeldDownload>{{2, DownloadVerdict::Refuse}}));
  EXPECT_EQ(page::decide_download(downloads, SITE, false, 3), DownloadVerdict::Refuse);
  EXPECT_EQ(page::decide_download(downloads, SITE, true, 4), DownloadVerdict::Proceed);
}

TEST(AutomaticDownloads, AFloodHoldsOnlyABoundedNumber) {
  page::AutomaticDownloads downloads;
  std::vector<DownloadVerdict> verdicts;
  for (std::uint64_t id = 1; id <= 100; ++id) {
    verdicts.push_back(page::decide_download(downloads, SITE, false, id));
  }
  EXPECT_EQ(verdicts[0], DownloadVerdict::Proceed);
  EXPECT_EQ(verdicts[1], DownloadVerdict::Ask);
  EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), DownloadVerdict::Ask), 1);
  // The download that asked fills one of the held places, so Hold appears MAX_HELD_DOWNLOADS - 1
  // times, while the answer below returns the full MAX_HELD_DOWNLOADS entries.
  EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), DownloadVerdict::Hold),
            static_cast<long>(page::MAX_HELD_DOWNLOADS) - 1);
  EXPECT_EQ(page::answer_downloads_question(downloads, SITE, true).size(),
            page::MAX_HELD_DOWNLOADS);
}

}  // namespace
