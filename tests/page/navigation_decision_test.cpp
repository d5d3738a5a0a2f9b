#include "page/navigation_decision.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using page::NavigationChoice;
using page::NavigationKind;

constexpr std::string_view SERVICE = "https://app.vidrana.test";

// One row of the first table. It holds plain pointers, so the strings behind uri and current must
// outlive the rows.
struct Case {
  const char* uri;
  NavigationKind kind;
  bool link_clicked;
  bool gesture;
  const char* current;
  NavigationChoice expected;
};

constexpr auto NAV = NavigationKind::Navigation;
constexpr auto NEW = NavigationKind::NewWindow;

TEST(DecideNavigation, Table) {
  const std::string page = "https://app.vidrana.test/presupuestos";
  const Case cases[] = {
      // The service itself stays in the window, however it is reached.
      {"https://app.vidrana.test/facturas", NAV, true, true, page.c_str(),
       NavigationChoice::Follow},
      {"https://APP.vidrana.test:443/x", NAV, true, true, page.c_str(), NavigationChoice::Follow},
      // A link the user follows to another site goes to the desktop...
      {"https://example.org/ayuda", NAV, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      {"http://app.vidrana.test/x", NAV, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      {"https://app.vidrana.test:8443/x", NAV, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      // ...but redirects, form posts and script navigations of the service's
      // flows stay, and so do links within a foreign page the flow shows.
      {"https://id.example/authorize", NAV, false, false, page.c_str(), NavigationChoice::Follow},
      {"https://id.example/authorize", NAV, false, true, page.c_str(), NavigationChoice::Follow},
      {"https://id.example/authorize", NAV, true, false, page.c_str(), NavigationChoice::Follow},
      {"https://id.example/olvide", NAV, true, true, "https://id.example/login",
       NavigationChoice::Follow},
      {"https://otro.example/", NAV, true, true, "https://id.example/login",
       NavigationChoice::OpenWithDesktop},
      // Message links go straight out, from a click or a script.
      {"mailto:ventas@example.org", NAV, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      {"TEL:+34911234567", NAV, false, false, page.c_str(), NavigationChoice::OpenWithDesktop},
      {"sms:+34600000000", NEW, true, true, page.c_str(), NavigationChoice::OpenWithDesktop},
      // Other schemes are asked about first; local files never leave.
      {"zoommtg://join?id=1", NAV, true, true, page.c_str(), NavigationChoice::AskThenOpen},
      {"whatsapp://send", NEW, true, true, page.c_str(), NavigationChoice::AskThenOpen},
      {"file:///etc/passwd", NAV, true, true, page.c_str(), NavigationChoice::Refuse},
      {"file:///etc/passwd", NEW, true, true, page.c_str(), NavigationChoice::Refuse},
      {"javascript:alert(1)", NAV, true, true, page.c_str(), NavigationChoice::Follow},
      {"data:text/html,hola", NEW, true, true, page.c_str(), NavigationChoice::Refuse},
      {"about:blank", NAV, false, false, page.c_str(), NavigationChoice::Follow},
      // New windows: the service opens a window of ours, anything else the desktop.
      {"https://app.vidrana.test/pago", NEW, true, true, page.c_str(),
       NavigationChoice::OpenWindow},
      {"about:blank", NEW, false, true, page.c_str(), NavigationChoice::OpenWindow},
      {"", NEW, false, true, page.c_str(), NavigationChoice::OpenWindow},
      // A script's window on another site (a sign-in or payment provider's
      // pop-up) is a window of ours too, one per press as the service's are;
      // a link to another site in a new window goes to the desktop.
      {"https://id.example/authorize?client=vidrana", NEW, false, true, page.c_str(),
       NavigationChoice::OpenWindow},
      {"https://pago.example/checkout", NEW, false, true, "https://id.example/login",
       NavigationChoice::OpenWindow},
      {"https://example.org/", NEW, true, true, page.c_str(), NavigationChoice::OpenWithDesktop},
      {"https://id.example/olvide", NEW, true, true, "https://id.example/login",
       NavigationChoice::OpenWithDesktop},
      // Nonsense goes nowhere.
      {"", NAV, true, true, page.c_str(), NavigationChoice::Refuse},
      {"https:///sin-host", NAV, true, true, page.c_str(), NavigationChoice::Refuse},
  };
  for (const Case& c : cases) {
    page::NavigationRequest request;
    request.uri = c.uri;
    request.service_origin = SERVICE;
    request.current_uri = c.current;
    request.kind = c.kind;
    request.link_clicked = c.link_clicked;
    request.user_gesture = c.gesture;
    EXPECT_EQ(page::decide_navigation(request), c.expected)
        << c.uri << (c.kind == NEW ? " (new window)" : "") << " from " << c.current;
  }
}

// Ctrl+click and the middle button on a link.
TEST(DecideNavigation, LinksOpenedBeside) {
  const std::string page = "https://app.vidrana.test/presupuestos";
  // Button 2, or button 1 with Ctrl, asks for the link beside the page. A service link then gets
  // OpenOwnWindow and any other web link goes to the desktop. The link from id.example/login to
  // id.example/olvide shows the difference: a plain click follows it in the table above, but Ctrl
  // sends it out. If either link_clicked or gesture is false, the button and Ctrl count for
  // nothing and the service link is followed.
  const struct {
    const char* uri;
    unsigned button;
    bool control;
    bool link_clicked;
    bool gesture;
    const char* current;
    NavigationChoice expected;
  } cases[] = {
      {"https://app.vidrana.test/factura/7", 2, false, true, true, page.c_str(),
       NavigationChoice::OpenOwnWindow},
      {"https://app.vidrana.test/factura/7", 1, true, true, true, page.c_str(),
       NavigationChoice::OpenOwnWindow},
      {"https://example.org/ayuda", 2, false, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      {"https://example.org/ayuda", 1, true, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      // A foreign page's own links too: the user asked for them elsewhere.
      {"https://id.example/olvide", 1, true, true, true, "https://id.example/login",
       NavigationChoice::OpenWithDesktop},
      // A plain click stays as before.
      {"https://app.vidrana.test/factura/7", 1, false, true, true, page.c_str(),
       NavigationChoice::Follow},
      // Without a click of the user's nothing opens beside.
      {"https://app.vidrana.test/factura/7", 2, false, false, true, page.c_str(),
       NavigationChoice::Follow},
      {"https://app.vidrana.test/factura/7", 1, true, true, false, page.c_str(),
       NavigationChoice::Follow},
      // Other schemes keep their own rules.
      {"mailto:ventas@example.org", 2, false, true, true, page.c_str(),
       NavigationChoice::OpenWithDesktop},
      {"file:///etc/passwd", 1, true, true, true, page.c_str(), NavigationChoice::Refuse},
      {"zoommtg://join?id=1", 2, false, true, true, page.c_str(), NavigationChoice::AskThenOpen},
  };
  for (const auto& c : cases) {
    page::NavigationRequest request;
    request.uri = c.uri;
    request.service_origin = SERVICE;
    request.current_uri = c.current;
    request.link_clicked = c.link_clicked;
    request.user_gesture = c.gesture;
    // The kind is left at its default in this test, so the button and Ctrl alone account for the
    // new windows.
    request.mouse_button = c.button;
    request.control_held = c.control;
    EXPECT_EQ(page::decide_navigation(request), c.expected)
        << c.uri << " button " << c.button << (c.control ? " with Ctrl" : "");
  }
}

// A link clicked in a frame that loads in that frame stays there, whatever
// the site; the engine's rules for other schemes and local files still hold.
TEST(DecideNavigation, FrameLinks) {
  const std::string page = "https://app.vidrana.test/pago";
  const struct {
    const char* uri;
    bool within_frame;
    unsigned button;
    NavigationChoice expected;
  } cases[] = {
      {"https://banco.example/reto/reenviar", true, 1, NavigationChoice::Follow},
      {"https://otro.example/", true, 1, NavigationChoice::Follow},
      {"https://app.vidrana.test/x", true, 1, NavigationChoice::Follow},
      // The same link aimed at the whole page follows the rules for links.
      {"https://banco.example/reto/reenviar", false, 1, NavigationChoice::OpenWithDesktop},
      // Asked for beside, it goes beside.
      {"https://banco.example/reto/reenviar", true, 2, NavigationChoice::OpenWithDesktop},
      {"mailto:ayuda@banco.example", true, 1, NavigationChoice::OpenWithDesktop},
      {"zoommtg://join?id=1", true, 1, NavigationChoice::AskThenOpen},
      {"file:///etc/passwd", true, 1, NavigationChoice::Refuse},
  };
  for (const auto& c : cases) {
    page::NavigationRequest request;
    request.uri = c.uri;
    request.service_origin = SERVICE;
    request.current_uri = page;
    request.link_clicked = true;
    request.user_gesture = true;
    request.mouse_button = c.button;
    request.within_frame = c.within_frame;
    EXPECT_EQ(page::decide_navigation(request), c.expected)
        << c.uri << (c.within_frame ? " in its frame" : " for the page") << " button " << c.button;
  }
}

TEST(WebOrigin, NormalisesCaseAndDefaultPorts) {
  // Scheme and host become lower case; the user and password, the default port 443, the path, the
  // query and the fragment are dropped.
  EXPECT_EQ(page::web_origin("HTTPS://User:pw@Example.ORG:443/a?b#c"), "https://example.org");
  EXPECT_EQ(page::web_origin("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
  // The port is read as a number, so 080 is 80, the default for http, and disappears. The brackets
  // keep the colons inside the address from being taken for the start of a port.
  EXPECT_EQ(page::web_origin("http://[::1]:080/"), "http://[::1]");
  EXPECT_EQ(page::web_origin("https://[::1]:8443/"), "https://[::1]:8443");
  // What stands before the @ is only a user name, so the host is the part after it. Taking a.test
  // here would let a foreign site pass for another.
  EXPECT_EQ(page::web_origin("https://a.test@evil.test/"), "https://evil.test");
  // The literal holds a single backslash. As in browsers, it ends the host like a slash would, so
  // the @ behind it belongs to the path and the host is a.test.
  EXPECT_EQ(page::web_origin("https://a.test\\@evil.test/"), "https://a.test");
  // A port that is not a number and schemes other than http and https give no origin at all, which
  // keeps them from ever equalling the service's.
  EXPECT_EQ(page::web_origin("https://h:x/"), std::nullopt);
  EXPECT_EQ(page::web_origin("ftp://example.org/"), std::nullopt);
  EXPECT_EQ(page::web_origin("mailto:a@b"), std::nullopt);
}

TEST(MadeDocumentOrigin, TheOriginInsideABlobAddress) {
  EXPECT_EQ(page::made_document_origin("blob:HTTPS://App.Example:443/3f2a-77"),
            "https://app.example");
  EXPECT_EQ(page::made_document_origin("blob:null/3f2a"), std::nullopt);
  EXPECT_EQ(page::made_document_origin("https://app.example/blob"), std::nullopt);
  EXPECT_EQ(page::made_document_origin("data:text/html,x"), std::nullopt);
}

}  // namespace
