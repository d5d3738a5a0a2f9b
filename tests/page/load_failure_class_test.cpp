#include "page/load_failure_class.h"

#include <gtest/gtest.h>

namespace {

using page::LoadErrorKind;
using page::LoadFailure;

struct Case {
  const char* uri;
  LoadErrorKind kind;
  bool network;
  std::optional<LoadFailure> expected;
};

TEST(ClassifyLoadFailure, Table) {
  constexpr const char* APP = "https://app.vidrana.test/";
  const Case cases[] = {
      // Loads we or the user stopped leave the page as it is.
      {APP, LoadErrorKind::Cancelled, true, std::nullopt},
      {APP, LoadErrorKind::TurnedAway, false, std::nullopt},
      // A certificate is named even offline; otherwise offline explains all.
      {APP, LoadErrorKind::Certificate, false, LoadFailure::Certificate},
      {APP, LoadErrorKind::NameNotResolved, false, LoadFailure::Offline},
      {APP, LoadErrorKind::ConnectionRefused, false, LoadFailure::Offline},
      {APP, LoadErrorKind::Other, false, LoadFailure::Offline},
      {APP, LoadErrorKind::NameNotResolved, true, LoadFailure::NotFound},
      {APP, LoadErrorKind::ConnectionRefused, true, LoadFailure::Refused},
      {APP, LoadErrorKind::Other, true, LoadFailure::Other},
      {"http://127.0.0.1:8080/x", LoadErrorKind::ConnectionRefused, true, LoadFailure::Refused},
      // Addresses that are not web pages never get our page.
      {"file:///etc/passwd", LoadErrorKind::Other, true, std::nullopt},
      {"about:blank", LoadErrorKind::Other, true, std::nullopt},
      {"mailto:a@example.org", LoadErrorKind::Certificate, true, std::nullopt},
      {"", LoadErrorKind::Other, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page::classify_load_failure(c.uri, c.kind, c.network), c.expected)
        << c.uri << " kind " << static_cast<int>(c.kind) << " network " << c.network;
  }
}

}  // namespace
