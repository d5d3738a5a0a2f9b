/*
 * Checks two lookup tables: how a failed load is classified from its address, error kind and
 * network state, and how a mix of certificate errors is reduced to a single reason. Each test
 * walks an array of rows and compares the function's result with the row's expected value. The
 * rows share no state, so their order is free; what matters is which rule wins when several apply.
 */
#include "page/load_failure_class.h"

#include <gtest/gtest.h>

namespace {

using page::LoadErrorKind;
using page::LoadFailure;

struct Case {
  const char* uri;
  // The same kind can give different results: NameNotResolved is NotFound with the network up and
  // Offline with it down.
  LoadErrorKind kind;
  // True means the network is up.
  bool network;
  // Empty means that no failure page of ours may replace what is shown, which differs from
  // LoadFailure::Other, a page with a general reason.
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
    // The kind is streamed as its integer value, so a failing row is found by its position in
    // LoadErrorKind.
    EXPECT_EQ(page::classify_load_failure(c.uri, c.kind, c.network), c.expected)
        << c.uri << " kind " << static_cast<int>(c.kind) << " network " << c.network;
  }
}

TEST(CertificateFailure, OneReasonWhateverTheMix) {
  using Errors = page::CertificateErrors;
  // Applies a setter to a fresh Errors and returns the result, so that a row can raise several
  // flags within one initializer. Flags a row does not raise keep the type's defaults.
  auto with = [](auto set) {
    Errors errors;
    set(errors);
    return errors;
  };
  // Together the mixed rows fix an order of precedence: revoked beats a date error, a date error
  // beats an unknown issuer or another name, an unknown issuer beats another name, and another
  // name beats the unspecified error. A new flag needs a row against its neighbours in that order.
  const struct {
    const char* name;
    Errors errors;
    LoadFailure expected;
  } cases[] = {
      {"unknown issuer", with([](Errors& e) { e.unknown_issuer = true; }),
       LoadFailure::CertificateUnknownIssuer},
      {"expired", with([](Errors& e) { e.expired = true; }), LoadFailure::CertificateDate},
      {"not yet valid", with([](Errors& e) { e.not_yet_valid = true; }),
       LoadFailure::CertificateDate},
      {"other name", with([](Errors& e) { e.other_name = true; }),
       LoadFailure::CertificateOtherName},
      {"revoked", with([](Errors& e) { e.revoked = true; }), LoadFailure::CertificateRevoked},
      {"nothing known", with([](Errors& e) { e.other = true; }), LoadFailure::Certificate},
      {"no flag at all", Errors{}, LoadFailure::Certificate},
      // A network that intercepts: its own issuer for another name.
      {"unknown issuer, other name",
       with([](Errors& e) { e.unknown_issuer = e.other_name = true; }),
       LoadFailure::CertificateUnknownIssuer},
      // A clock far off makes every certificate look out of date.
      {"expired, unknown issuer", with([](Errors& e) { e.expired = e.unknown_issuer = true; }),
       LoadFailure::CertificateDate},
      {"not yet valid, other name", with([](Errors& e) { e.not_yet_valid = e.other_name = true; }),
       LoadFailure::CertificateDate},
      {"revoked and expired", with([](Errors& e) { e.revoked = e.expired = true; }),
       LoadFailure::CertificateRevoked},
      {"other, other name", with([](Errors& e) { e.other = e.other_name = true; }),
       LoadFailure::CertificateOtherName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::certificate_failure(c.errors), c.expected) << c.name;
  }
}

}  // namespace
