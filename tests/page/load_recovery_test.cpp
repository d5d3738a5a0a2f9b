/*
 * Checks the waiting times between automatic attempts and the HTML of the page shown in place of a
 * failed load. The delay functions map a count to seconds, and the page function turns an address
 * and a failure into a string that the tests search for fragments. The page's wording and
 * retries_by_itself must agree on whether a retry comes without the user.
 */
#include "page/load_recovery.h"

#include <gtest/gtest.h>

namespace {

// From the first attempt the delay doubles: 1, 2, then 8 at the fourth. The seventh would be 64
// and is cut to 60. A count of 0 is treated like 1, and 1000 must still give 60, so the doubling
// may not overflow on the way.
TEST(RetryDelay, StartsShortAndIsCappedAtAMinute) {
  EXPECT_EQ(page::retry_delay_seconds(0), 1u);
  EXPECT_EQ(page::retry_delay_seconds(1), 1u);
  EXPECT_EQ(page::retry_delay_seconds(2), 2u);
  EXPECT_EQ(page::retry_delay_seconds(4), 8u);
  EXPECT_EQ(page::retry_delay_seconds(7), 60u);
  EXPECT_EQ(page::retry_delay_seconds(1000), 60u);
}

// Apart from the immediate first reload, only the shape is fixed: a wait from the second crash on,
// growth from the third to the fourth, and a ceiling of 120 seconds.
TEST(CrashReloadDelay, FirstAtOnceThenBacksOff) {
  EXPECT_EQ(page::crash_reload_delay_seconds(1), 0u);
  EXPECT_GT(page::crash_reload_delay_seconds(2), 0u);
  EXPECT_GT(page::crash_reload_delay_seconds(4), page::crash_reload_delay_seconds(3));
  EXPECT_LE(page::crash_reload_delay_seconds(100), 120u);
}

TEST(LoadFailurePage, IsSpanishAndEscapesTheAddress) {
  // The quote and angle bracket in this address would close an attribute and its tag if they were
  // copied into the HTML unescaped.
  std::string page = page::load_failure_page("https://a.test/?q=\"><script>x</script>",
                                             page::LoadFailure::Offline);
  EXPECT_NE(page.find("lang=\"es\""), std::string::npos);
  EXPECT_NE(page.find("Reintentar"), std::string::npos);
  EXPECT_NE(page.find("no hay conexión"), std::string::npos);
  EXPECT_EQ(page.find("<script>x"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
}

TEST(LoadFailurePage, OnlyACrashedPageLeavesTheRetryToTheUser) {
  // The list is written by hand, so a new LoadFailure value is covered only once it is added here.
  for (page::LoadFailure failure :
       {page::LoadFailure::Offline, page::LoadFailure::NotFound, page::LoadFailure::Refused,
        page::LoadFailure::Certificate, page::LoadFailure::CertificateUnknownIssuer,
        page::LoadFailure::CertificateDate, page::LoadFailure::CertificateOtherName,
        page::LoadFailure::CertificateRevoked, page::LoadFailure::Other, page::LoadFailure::Crashed,
        page::LoadFailure::FormNotResent}) {
    std::string page = page::load_failure_page("https://a.test/", failure);
    bool crashed =
        failure == page::LoadFailure::Crashed || failure == page::LoadFailure::FormNotResent;
    // The left side is true when the word is absent, so the word must be missing exactly for the
    // two failures that wait for the user.
    EXPECT_EQ(page.find("automáticamente") == std::string::npos, crashed) << page;
    EXPECT_EQ(page::retries_by_itself(failure), !crashed);
    EXPECT_NE(page.find("data-uri=\"https://a.test/\""), std::string::npos) << page;
    EXPECT_NE(page.find("<title>Vidrana</title>"), std::string::npos);
  }
}

TEST(LoadFailurePage, ACertificatePageSaysWhy) {
  // A failure may take several rows, one for each phrase its page must contain.
  const struct {
    page::LoadFailure failure;
    const char* says;
  } cases[] = {
      {page::LoadFailure::CertificateUnknownIssuer, "no reconoce"},
      {page::LoadFailure::CertificateUnknownIssuer, "otra red"},
      {page::LoadFailure::CertificateDate, "la fecha y la hora de este equipo"},
      {page::LoadFailure::CertificateOtherName, "para otro nombre"},
      {page::LoadFailure::CertificateRevoked, "revocado"},
      {page::LoadFailure::Certificate, "conexión sea segura"},
  };
  for (const auto& c : cases) {
    std::string page = page::load_failure_page("https://a.test/", c.failure);
    // The first and last match being equal means there is at most one button.
    EXPECT_NE(page.find(c.says), std::string::npos) << page;
    // No way to go on: the only button loads the same address again.
    EXPECT_EQ(page.find("<button"), page.rfind("<button")) << page;
  }
}

}  // namespace
