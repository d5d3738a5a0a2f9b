/*
 * Checks how long to wait before loading again after a failure or a crash, and the page shown
 * meanwhile. Both delays grow with the number of attempts up to a limit, and the page carries the
 * failed address.
 */
#include "page/load_recovery.h"

#include <gtest/gtest.h>

namespace {

TEST(RetryDelay, StartsShortAndIsCappedAtAMinute) {
  EXPECT_EQ(page::retry_delay_seconds(0), 1u);
  EXPECT_EQ(page::retry_delay_seconds(1), 1u);
  EXPECT_EQ(page::retry_delay_seconds(2), 2u);
  // The delay doubles from 1 second: attempt 4 waits 8, and attempt 7 would wait 64 but is capped
  // at 60. Attempt 1000 shows that the doubling cannot overflow past the cap.
  EXPECT_EQ(page::retry_delay_seconds(4), 8u);
  EXPECT_EQ(page::retry_delay_seconds(7), 60u);
  EXPECT_EQ(page::retry_delay_seconds(1000), 60u);
}

TEST(CrashReloadDelay, FirstAtOnceThenBacksOff) {
  EXPECT_EQ(page::crash_reload_delay_seconds(1), 0u);
  EXPECT_GT(page::crash_reload_delay_seconds(2), 0u);
  EXPECT_GT(page::crash_reload_delay_seconds(4), page::crash_reload_delay_seconds(3));
  EXPECT_LE(page::crash_reload_delay_seconds(100), 120u);
}

TEST(LoadFailurePage, IsSpanishAndEscapesTheAddress) {
  // The quote and bracket in the address would close the attribute that holds it, so they must
  // arrive escaped. The variable hides the namespace of the same name, but page:: still finds it,
  // because lookup before :: skips variables.
  std::string page = page::load_failure_page("https://a.test/?q=\"><script>x</script>",
                                             page::LoadFailure::Offline);
  EXPECT_NE(page.find("lang=\"es\""), std::string::npos);
  EXPECT_NE(page.find("Reintentar"), std::string::npos);
  EXPECT_NE(page.find("no hay conexión"), std::string::npos);
  EXPECT_EQ(page.find("<script>x"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
}

TEST(LoadFailurePage, OnlyACrashedPageLeavesTheRetryToTheUser) {
  for (page::LoadFailure failure :
       {page::LoadFailure::Offline, page::LoadFailure::NotFound, page::LoadFailure::Refused,
        page::LoadFailure::Certificate, page::LoadFailure::Other, page::LoadFailure::Crashed}) {
    std::string page = page::load_failure_page("https://a.test/", failure);
    bool crashed = failure == page::LoadFailure::Crashed;
    EXPECT_EQ(page.find("automáticamente") == std::string::npos, crashed) << page;
    EXPECT_NE(page.find("data-uri=\"https://a.test/\""), std::string::npos) << page;
    EXPECT_NE(page.find("<title>Vidrana</title>"), std::string::npos);
  }
}

}  // namespace
