/*
 * Checks how download results that arrive close together become one notification.
 * add_download_result collects results into a DownloadBurst and flush_download_burst turns them
 * into one message and empties it. The buttons come from download_notice_actions, read while the
 * burst still holds its results, and download_notice_choice maps a pressed button's key back to a
 * choice.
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

// Results are added in the order listed. A single result must give the same message as the
// one-file functions; several give counts, with singular and plural wording.
struct Case {
  const char* name;
  std::vector<Result> results;
  notify::NotificationContent expected;
};

TEST(DownloadBurst, OneNotificationPerBurst) {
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
    // Only the add that opens a burst returns true, telling the caller to schedule a flush; later
    // ones join the flush already due. Four results must give true, false, false, false. Each case
    // needs at least one result, since element 0 is set.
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
  ASSERT_TRUE(page::flush_download_burst(burst));
  // An empty burst gives no notification, so a flush with nothing new stays silent.
  EXPECT_EQ(page::flush_download_burst(burst), std::nullopt);
  EXPECT_TRUE(page::add_download_result(burst, OK, "c"));
  // The message for "c" alone shows that "a" and "b" were not carried over; otherwise it would
  // count three.
  EXPECT_EQ(page::flush_download_burst(burst), page::download_finished_message("c"));
}

TEST(DownloadBurst, ActionsOnlyForOneFinishedFile) {
  // Desktop notifications use the key "default" for a click on the notification itself, so it
  // carries the same label as the "open" button and leads to the same choice.
  const std::vector<notify::NoticeAction> for_one_file = {
      {"default", "Abrir"}, {"open", "Abrir"}, {"show", "Mostrar en la carpeta"}};
  struct ActionCase {
    const char* name;
    std::vector<Result> results;
    bool offered;
  };
  const ActionCase cases[] = {
      {"one finished", {{OK, "a.pdf"}}, true},
      {"one failed", {{FAIL, "a.pdf"}}, false},
      {"two finished", {{OK, "a"}, {OK, "b"}}, false},
      {"finished and failed", {{OK, "a"}, {FAIL, "b"}}, false},
  };
  for (const ActionCase& c : cases) {
    page::DownloadBurst burst;
    for (const auto& [result, name] : c.results) page::add_download_result(burst, result, name);
    std::vector<notify::NoticeAction> actions = page::download_notice_actions(burst);
    // This must stop the test on a mismatch, because the loop below indexes for_one_file by the
    // position in actions.
    ASSERT_EQ(actions.size(), c.offered ? for_one_file.size() : 0u) << c.name;
    for (std::size_t i = 0; i < actions.size(); ++i) {
      EXPECT_EQ(actions[i].key, for_one_file[i].key) << c.name;
      EXPECT_EQ(actions[i].label, for_one_file[i].label) << c.name;
    }
  }
  using page::NoticeChoice;
  // The key decides, not the visible label: "Abrir" is a label and gives no choice.
  const std::pair<const char*, std::optional<NoticeChoice>> keys[] = {
      {"default", NoticeChoice::Open},
      {"open", NoticeChoice::Open},
      {"show", NoticeChoice::ShowInFolder},
      {"", std::nullopt},
      {"Abrir", std::nullopt}};
  for (const auto& [key, choice] : keys)
    EXPECT_EQ(page::download_notice_choice(key), choice) << key;
}

}  // namespace
