/*
 * Pins how an address becomes the site name shown to the user: whether a name is needed at all,
 * whether the connection is marked as not secure, and how an encoded host is made readable. A
 * label of the kind site_label returns is what site_bar_text turns into text; readable_host is
 * tested apart, on bare hosts.
 */
#include "page/site_label.h"

#include <gtest/gtest.h>

namespace {

using page::SiteLabel;

constexpr std::string_view SERVICE = "https://app.vidrana.test";

// Scheme, host and port together decide what is the service: capitals in the host and an explicit
// :443 still match, while :8443 or http does not. The label's flag is true for http, and for https
// with certificate errors.
TEST(SiteLabel, NamesEveryOtherSiteAndNothingOfTheService) {
  const struct {
    const char* uri;
    bool certificate_errors;
    std::optional<SiteLabel> expected;
  } cases[] = {
      {"https://app.vidrana.test/facturas", false, std::nullopt},
      {"https://APP.vidrana.test:443/x?y", false, std::nullopt},
      {"about:blank", false, std::nullopt},
      {"", false, std::nullopt},
      {"https://id.example/authorize?client=vidrana", false, SiteLabel{"id.example", false}},
      // The same host on another port or scheme is another site.
      {"https://app.vidrana.test:8443/", false, SiteLabel{"app.vidrana.test:8443", false}},
      {"http://app.vidrana.test/", false, SiteLabel{"app.vidrana.test", true}},
      // The host, not what precedes an @, names the site.
      {"https://app.vidrana.test@evil.example/", false, SiteLabel{"evil.example", false}},
      {"http://portal.hotel.example/login", false, SiteLabel{"portal.hotel.example", true}},
      {"https://pago.example/", true, SiteLabel{"pago.example", true}},
      {"https://xn--espaa-rta.example/pago", false, SiteLabel{"españa.example", false}},
      {"https://[::1]:8443/", false, SiteLabel{"[::1]:8443", false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::site_label(c.uri, SERVICE, c.certificate_errors), c.expected) << c.uri;
  }
}

TEST(SiteLabel, BarTextMarksAConnectionThatIsNotSecure) {
  EXPECT_EQ(page::site_bar_text({"id.example", false}), "id.example");
  EXPECT_EQ(page::site_bar_text({"portal.hotel.example", true}),
            "portal.hotel.example \u2014 conexión no segura");
}

TEST(ReadableHost, DecodesPunycodeUnlessTheNameMixesScripts) {
  const struct {
    const char* ascii;
    const char* expected;
  } cases[] = {
      {"xn--mnchen-3ya.de", "münchen.de"},
      {"XN--MNCHEN-3YA.de", "münchen.de"},
      {"www.xn--hxargifdar.gr", "www.ελληνικά.gr"},
      {"xn--r8jz45g.jp", "例え.jp"},
      // A Cyrillic "а" among Latin letters: shown as it came.
      {"xn--pple-43d.com", "xn--pple-43d.com"},
      // Not Punycode at all, or cut short: as it came.
      {"xn--.example", "xn--.example"},
      {"xn--mnchen-3y.de", "xn--mnchen-3y.de"},
      {"xn--99999999999999999.de", "xn--99999999999999999.de"},
      {"plain.example", "plain.example"},
      {"127.0.0.2", "127.0.0.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(page::readable_host(c.ascii), c.expected) << c.ascii;
}

}  // namespace
