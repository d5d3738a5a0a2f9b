/*
 * Pins down how a cookie line is joined, which header values are accepted, and which proxy a
 * request takes. The proxy checks build on each other: a ProxyEnvironment gives one proxy per
 * scheme, and a usable answer from the desktop then replaces the environment's proxy and its
 * no_proxy list together. These cases fill the environment by hand, so the machine's own variables
 * don't matter to them; the last test sets real variables and reads them back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "feed/cookie_line.h"
#include "feed/proxy_environment.h"

namespace {

TEST(CookieLine, JoinsNameValuePairsInTheGivenOrderWithoutEscaping) {
  EXPECT_EQ(feed::render_cookie_line({{"a", "1"}, {"b", "2"}}), "a=1; b=2");
  // An empty value keeps its "=", and separators or quotes inside a value go out as they are.
  EXPECT_EQ(feed::render_cookie_line({{"z", ""}, {"s", "x=y; \"q\""}}), "z=; s=x=y; \"q\"");
  EXPECT_EQ(feed::render_cookie_line({{"only", "one"}}), "only=one");
}

TEST(CookieLine, RefusesControlCharactersOtherThanTabAndDel) {
  EXPECT_TRUE(feed::is_valid_header_value("a=1; b=2"));
  EXPECT_TRUE(feed::is_valid_header_value("a=\t1"));
  // Bytes from 0x80 up are accepted singly, valid UTF-8 or not. Where char is signed they are
  // negative, so a plain "less than 0x20" check would refuse them.
  EXPECT_TRUE(feed::is_valid_header_value("a=\xC3\xB1 \x80\xFF"));
  EXPECT_TRUE(feed::is_valid_header_value("a= !~"));
  // The last string is given its length of 5; built from the bare literal it would end at the NUL
  // as "a=1", which is acceptable.
  for (const std::string& bad :
       {std::string("a=1\r\nX-Evil: 1"), std::string("a=\n"), std::string("a=\x01"),
        std::string("a=\x1F"), std::string("a=\x7F"), std::string("a=1\0b", 5)}) {
    EXPECT_FALSE(feed::is_valid_header_value(bad)) << "accepted: " << testing::PrintToString(bad);
  }
}

TEST(ProxyEnvironment, PicksTheSchemesOwnProxyThenAllProxy) {
  feed::ProxyEnvironment none;
  EXPECT_EQ(feed::proxy_for_scheme(none, "https"), "");
  EXPECT_EQ(feed::proxy_for_scheme(none, "http"), "");

  feed::ProxyEnvironment all;
  all.all_proxy = "http://all:1";
  EXPECT_EQ(feed::proxy_for_scheme(all, "https"), "http://all:1");
  EXPECT_EQ(feed::proxy_for_scheme(all, "http"), "http://all:1");

  // The copy keeps all_proxy set, so the scheme's own entry has to win over it, not just fill a
  // gap.
  feed::ProxyEnvironment each = all;
  each.http_proxy = "http://plain:2";
  each.https_proxy = "http://secure:3";
  EXPECT_EQ(feed::proxy_for_scheme(each, "https"), "http://secure:3");
  EXPECT_EQ(feed::proxy_for_scheme(each, "http"), "http://plain:2");
}

TEST(ProxyForRequest, TakesTheDesktopsProxyElseTheEnvironmentsRules) {
  feed::ProxyEnvironment environment;
  environment.https_proxy = "http://env:3";
  environment.no_proxy = "intranet.example";
  const feed::RequestProxy from_environment{"http://env:3", "intranet.example"};
  struct Case {
    const char* what;
    std::vector<std::string> desktop;
    feed::RequestProxy expected;
  };
  const Case cases[] = {
      {"no desktop answer", {}, from_environment},
      {"the desktop goes direct", {"direct://"}, from_environment},
      {"direct before a proxy", {"direct://", "http://p:1"}, from_environment},
      {"an HTTP proxy", {"http://p:3128"}, {"http://p:3128", ""}},
      {"with credentials", {"http://u:s@p:3128"}, {"http://u:s@p:3128", ""}},
      {"an HTTPS proxy", {"https://p:443"}, {"https://p:443", ""}},
      {"SOCKS 5 resolves names at the proxy", {"socks5://s:1080"}, {"socks5h://s:1080", ""}},
      {"plain socks is SOCKS 5", {"socks://s:1080"}, {"socks5h://s:1080", ""}},
      {"SOCKS 4a", {"socks4a://s:1080"}, {"socks4a://s:1080", ""}},
      {"SOCKS 4", {"socks4://s:1080"}, {"socks4://s:1080", ""}},
      {"an unknown kind is passed over", {"ftp://f:21", "http://p:8080"}, {"http://p:8080", ""}},
      {"nothing usable", {"ftp://f:21", "nonsense", "http://"}, from_environment},
  };
  for (const Case& c : cases) {
    const feed::RequestProxy route = feed::proxy_for_request(c.desktop, environment, "https");
    EXPECT_EQ(route.proxy, c.expected.proxy) << c.what;
    EXPECT_EQ(route.no_proxy, c.expected.no_proxy) << c.what;
  }
  EXPECT_EQ(feed::proxy_for_request({}, feed::ProxyEnvironment{}, "https").proxy, "");
}

// Changes the process environment: the only test of this program that does,
// and it runs before any thread of the test exists.
TEST(ProxyEnvironment, ReadsUpperAndLowerCaseVariablesPreferringLowerCase) {
  // Both spellings are cleared first, or a value inherited from the shell could decide the result.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
  setenv("HTTP_PROXY", "http://upper-plain:1", 1);
  setenv("HTTPS_PROXY", "http://upper-secure:2", 1);
  setenv("https_proxy", "http://lower-secure:3", 1);
  setenv("ALL_PROXY", "socks5://upper-all:4", 1);
  setenv("NO_PROXY", "internal.example", 1);
  setenv("no_proxy", "", 1);  // empty counts as unset

  const auto environment = feed::read_proxy_environment();
  EXPECT_EQ(environment.http_proxy, "http://upper-plain:1");
  EXPECT_EQ(environment.https_proxy, "http://lower-secure:3");
  EXPECT_EQ(environment.all_proxy, "socks5://upper-all:4");
  EXPECT_EQ(environment.no_proxy, "internal.example");
}

}  // namespace
