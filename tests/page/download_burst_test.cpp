/*
 * Feeds results into a DownloadBurst and checks the one notification that flush_download_burst
 * makes of them. add_download_result returns true for the first result of a burst and false for
 * the rest, so a caller can schedule a single flush. A burst of one result reads like a lone
 * download, while larger ones give counts.
 */
#include "page/download_burst.h"

#include <gtest/gtest.h>

#include <vector>

#include "page/download_file.h"

namespace {

using page::DownloadResult;
using Result = std::pair<DownloadResult, const char*>;

constexpr auto OK = DownloadResult::Finished;
constexpr auto FAIL = DownloadResult::Failed;

struct Case {
  const char* name;
  std::vector<Result> results;
  notify::NotificationContent expected;
};

TEST(DownloadBurst, OneNotificationPerBurst) {
  // Successes take the title whenever there are any, and failures move to the body: FAIL, OK, OK,
  // FAIL gives 2 finished in the title and 2 failed below. Verbs and nouns follow the number,
  // hence the case with one of each.
  const Case cases[] = {
      {"one finished", {{OK, "a.pdf"}}, page::download_finished_message("a.pdf")},
      {"one failed", {{FAIL, "b.pdf"}}, page::download_failed_message("b.pdf")},
      {"three finished",
       {{OK, "a"}, {OK, "b"}, {OK, "c"}},
       {"3 descargas completadas", "Se guardaron en la carpeta de descargas."}},
      {"finished and failed",
       {{FAIL, "a"}, {OK, "b"}, {OK, "c"}, {FAIL, "d"}},
       {"2 descargas completadas",
        "Se guardaron en la carpeta de descargas. 2 descargas fallaron; vuelve a intentarlo."}},
      {"one of each",
       {{OK, "a"}, {FAIL, "b"}},
       {"1 descarga completada",
        "Se guardó en la carpeta de descargas. 1 descarga falló; vuelve a intentarlo."}},
      {"all failed", {{FAIL, "a"}, {FAIL, "b"}}, {"2 descargas fallaron", "Vuelve a intentarlo."}},
  };
  for (const Case& c : cases) {
    page::DownloadBurst burst;
    std::vector<bool> schedules;
    for (const auto& [result, name] : c.results) {
      schedules.push_back(page::add_download_result(burst, result, name));
    }
    // Writing to index 0 needs at least one result in every case; an empty list would write
    // outside the vector.
    std::vector<bool> only_first(c.results.size(), false);
    only_first[0] = true;
    EXPECT_EQ(schedules, only_first) << c.name;
    EXPECT_EQ(page::flush_download_burst(burst), c.expected) << c.name;
  }
}

TEST(DownloadBurst, AFlushStartsAFreshBurst) {
  page::DownloadBurst burst;
  EXPECT_EQ(page::flush_download_burst(burst), std::nullopt);
  page::add_download_result(burst, OK, "a");
  page::add_download_result(burst, OK, "b");
  // The flush must also empty the burst. Otherwise the next one would repeat the message, and "c"
  // would neither return true nor be named alone.
  ASSERT_TRUE(page::flush_download_burst(burst));
  EXPECT_EQ(page::flush_download_burst(burst), std::nullopt);
  EXPECT_TRUE(page::add_download_result(burst, OK, "c"));
  EXPECT_EQ(page::flush_download_burst(burst), page::download_finished_message("c"));
}

}  // namespace
