/*
 * Runs check_command over a small hand-built grant table and over the table of the real
 * configuration. A request carries a command, a window label, a web-view label and an origin, and
 * the check answers with the matching grants or with a refusal text. The fixture keeps one command
 * for each rule, so a failing row points at the rule that changed. The last tests cover the steps
 * around the check: listing the commands open to remote pages, escaping refused names and telling
 * local content from remote by its URI.
 */
#include "config/permission_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/build_configuration.h"

namespace {

using config::CommandGrant;
using config::GrantOrigin;
using config::LocalContent;
using config::RemoteContent;
using config::RequestSender;

// Leaving out the web-view patterns gives a grant that can match by window label alone.
CommandGrant local_grant(std::string command, std::vector<std::string> windows,
                         std::vector<std::string> webviews = {}) {
  CommandGrant grant;
  grant.command = std::move(command);
  grant.origin = GrantOrigin::Local;
  grant.window_patterns = std::move(windows);
  grant.webview_patterns = std::move(webviews);
  return grant;
}

// Starts from a local grant and overwrites its origin, so the URL pattern is the only field it has
// beyond a local one.
CommandGrant remote_grant(std::string command, std::string url_pattern,
                          std::vector<std::string> windows) {
  CommandGrant grant = local_grant(std::move(command), std::move(windows));
  grant.origin = GrantOrigin::Remote;
  grant.remote_url_pattern = std::move(url_pattern);
  return grant;
}

// One table that exercises every step of the check.
config::GrantTable fixture_table() {
  config::GrantTable table;
  // The map key repeats the command stored in the grant. Lookups go by the key, and the tests read
  // the grant's own command back, so the two must agree.
  table.allow["plugin:window|title"] = {local_grant("plugin:window|title", {"main"})};
  // Either label is enough: tool-settings passes by its window pattern whatever the web view is
  // called, and view-1 passes by its web-view pattern from the window main.
  table.allow["plugin:test|globbed"] = {
      local_grant("plugin:test|globbed", {"tool-*", "[ab]-pane"}, {"view-?"})};
  table.allow["plugin:test|remote"] = {
      remote_grant("plugin:test|remote", "https://*.example.org/*", {"main"})};
  table.allow["plugin:test|denied"] = {local_grant("plugin:test|denied", {"main"})};
  // The deny grant names a window other than main, yet the request from main is refused. A deny
  // grant of the sender's origin therefore counts whatever its window patterns say.
  table.deny["plugin:test|denied"] = {local_grant("plugin:test|denied", {"elsewhere"})};
  table.allow["plugin:test|denied_remotely"] = {
      local_grant("plugin:test|denied_remotely", {"main"})};
  // The opposite case: the patterns match everything, but the origin is remote, so local content
  // keeps its allow grant.
  table.deny["plugin:test|denied_remotely"] = {
      remote_grant("plugin:test|denied_remotely", "*", {"*"})};
  return table;
}

RequestSender sender(std::string window, std::string webview, config::ContentOrigin origin) {
  return RequestSender{std::move(window), std::move(webview), std::move(origin)};
}

// Stands for the remote page in the tests. Its host is outside the example.org pattern of the
// fixture, so no grant there covers it.
const RemoteContent SERVICE_PAGE{"https://app.vidrana.com/"};

struct CheckCase {
  const char* what;
  const char* command;
  RequestSender from;
  bool allowed;
};

// Rows that hold a NUL byte pass an explicit length, because building a string from a plain
// literal stops at the first NUL. For instance, main, NUL and tool make 9 bytes; cut at the NUL,
// the label would read main and be granted.
TEST(PermissionCheck, DecidesEachCaseOfTheFixtureTable) {
  const config::GrantTable table = fixture_table();
  const CheckCase cases[] = {
      {"remote content from main, granted command", "plugin:window|title",
       sender("main", "main", SERVICE_PAGE), false},
      {"remote content from main, unknown command", "plugin:nothing|here",
       sender("main", "main", SERVICE_PAGE), false},
      {"local content from main, granted command", "plugin:window|title",
       sender("main", "main", LocalContent{}), true},
      {"local content from another window", "plugin:window|title",
       sender("other", "other", LocalContent{}), false},
      {"window label is compared whole", "plugin:window|title",
       sender("main2", "main2", LocalContent{}), false},
      {"local content, unknown command", "plugin:nothing|here",
       sender("main", "main", LocalContent{}), false},
      {"deny before allow", "plugin:test|denied", sender("main", "main", LocalContent{}), false},
      {"a deny grant only counts for its own origin", "plugin:test|denied_remotely",
       sender("main", "main", LocalContent{}), true},
      {"a remote deny grant refuses remote content", "plugin:test|denied_remotely",
       sender("main", "main", SERVICE_PAGE), false},
      {"star glob on the window label", "plugin:test|globbed",
       sender("tool-settings", "x", LocalContent{}), true},
      {"bracket class on the window label", "plugin:test|globbed",
       sender("b-pane", "x", LocalContent{}), true},
      {"bracket class outside the class", "plugin:test|globbed",
       sender("c-pane", "x", LocalContent{}), false},
      {"question mark on the web-view label alone", "plugin:test|globbed",
       sender("main", "view-1", LocalContent{}), true},
      {"question mark matches one character only", "plugin:test|globbed",
       sender("main", "view-12", LocalContent{}), false},
      {"remote grant, matching URL", "plugin:test|remote",
       sender("main", "main", RemoteContent{"https://docs.example.org/page"}), true},
      {"remote grant, URL outside the pattern", "plugin:test|remote",
       sender("main", "main", RemoteContent{"https://example.com/page"}), false},
      {"remote grant does not serve local content", "plugin:test|remote",
       sender("main", "main", LocalContent{}), false},
      {"command names are compared exactly", "plugin:window|title ",
       sender("main", "main", LocalContent{}), false},
      // Found by fuzzing: the glob matcher reads C strings, so a label or URL
      // with a NUL byte was judged by what comes before it.
      {"a NUL byte does not end the window label", "plugin:window|title",
       sender(std::string("main\0tool", 9), "x", LocalContent{}), false},
      {"a NUL byte does not end the web-view label", "plugin:test|globbed",
       sender("main", std::string("view-1\0", 7), LocalContent{}), false},
      {"a URL with a NUL byte matches no pattern", "plugin:test|remote",
       sender("main", "main", RemoteContent{std::string("https://docs.example.org/\0", 26)}),
       false},
  };
  for (const CheckCase& c : cases) {
    auto result = config::check_command(table, c.command, c.from);
    EXPECT_EQ(result.ok(), c.allowed) << c.what;
    if (result.ok()) {
      // Taking the front of an empty list is undefined, so this has to end the test before the
      // next line runs. It also states a rule: a successful check names at least one grant.
      ASSERT_FALSE(result.value().empty()) << c.what;
      EXPECT_EQ(result.value().front()->command, c.command) << c.what;
    } else {
      EXPECT_EQ(result.error().description,
                std::string("Command ") + c.command + " not allowed by ACL")
          << c.what;
    }
  }
}

// Ties the check to the real grants, where the fixture only tests its rules. The remote page is
// refused for granted, ungranted, unknown and empty command names alike.
TEST(PermissionCheck, ShippedTableRefusesTheServicePageAndAllowsOnlyLocalMain) {
  const config::BuildConfiguration configuration = config::build_configuration();
  const config::GrantTable& table = configuration.permissions.grants;

  for (const char* command :
       {"plugin:window|title", "plugin:app|version", "plugin:notification|notify",
        "plugin:notification|request_permission", "plugin:unknown|anything", ""}) {
    auto result = config::check_command(table, command, sender("main", "main", SERVICE_PAGE));
    ASSERT_FALSE(result.ok()) << command;
    // Compares with refusal_text and not with a literal. The literal form is pinned once, just
    // after the loop, so both together fix the wording.
    EXPECT_EQ(result.error().description, config::refusal_text(command));
  }
  EXPECT_EQ(config::refusal_text("plugin:window|title"),
            "Command plugin:window|title not allowed by ACL");

  EXPECT_TRUE(
      config::check_command(table, "plugin:window|title", sender("main", "main", LocalContent{}))
          .ok());
  EXPECT_FALSE(config::check_command(table, "plugin:window|title",
                                     sender("settings", "settings", LocalContent{}))
                   .ok());
  // Being local and in the main window is not enough by itself: without a grant for the command
  // the answer is still a refusal.
  EXPECT_FALSE(config::check_command(table, "plugin:notification|is_permission_granted",
                                     sender("main", "main", LocalContent{}))
                   .ok());
}

TEST(PermissionCheck, CommandsOpenToRemoteContentAreThoseWithARemoteAllowGrant) {
  config::GrantTable table = fixture_table();
  // Local and remote grants for one command: open. A remote grant in the deny
  // map opens nothing.
  table.allow["plugin:test|both"] = {local_grant("plugin:test|both", {"main"}),
                                     remote_grant("plugin:test|both", "http://*", {"x"})};
  // The result is expected in name order, although the command ending in both was added last. The
  // command denied remotely is missing because its allow grant is local.
  EXPECT_EQ(config::commands_open_to_remote_content(table),
            (std::vector<std::string>{"plugin:test|both", "plugin:test|remote"}));

  const config::BuildConfiguration shipped = config::build_configuration();
  EXPECT_EQ(config::commands_open_to_remote_content(shipped.permissions.grants),
            std::vector<std::string>{});
}

// A control character must neither be dropped nor end the name. Without their last byte, the
// second and third rows would be the command that the fixture grants to main, so a refusal shows
// that the whole name was compared.
TEST(PermissionCheck, ControlCharactersAreRefusedAndShownEscapedInFull) {
  const config::GrantTable table = fixture_table();
  struct EscapeCase {
    // A string and not a character pointer, since two rows contain a NUL that a pointer would be
    // cut at.
    std::string command;
    std::string shown;
  };
  const EscapeCase cases[] = {
      {std::string("plugin:notification|notify\0x", 28), "plugin:notification|notify\\u0000x"},
      {std::string("plugin:window|title\0", 20), "plugin:window|title\\u0000"},
      {"plugin:window|title\n", "plugin:window|title\\u000a"},
      {"\x1b[31mplugin\x7f\x1f", "\\u001b[31mplugin\\u007f\\u001f"},
      {"plugin:test|ñandú\t", "plugin:test|ñandú\\u0009"},
  };
  for (const EscapeCase& c : cases) {
    auto result = config::check_command(table, c.command, sender("main", "main", LocalContent{}));
    ASSERT_FALSE(result.ok()) << c.shown;
    EXPECT_EQ(result.error().description, "Command " + c.shown + " not allowed by ACL");
  }
  // Printable text, backslashes included, is shown as sent.
  EXPECT_EQ(config::refusal_text("a\\u0000 b"), "Command a\\u0000 b not allowed by ACL");
}

// The host must be exactly localhost, with no port or user part. In the row with an @, localhost
// is only user information and the host is what follows, so a prefix comparison would judge it
// wrongly. A path, query or fragment after the host changes nothing.
TEST(ContentOrigin, OnlyTheExactLocalOriginIsLocal) {
  struct OriginCase {
    std::optional<std::string_view> uri;
    bool local;
  };
  const OriginCase cases[] = {
      {"vidrana-app://localhost", true},
      {"vidrana-app://localhost/", true},
      {"vidrana-app://localhost/index.html?x=1", true},
      {"vidrana-app://localhost#top", true},
      {std::nullopt, false},
      {"", false},
      {"https://app.vidrana.com/", false},
      {"http://127.0.0.1:47831/", false},
      {"vidrana-app://localhost.example.org/", false},
      {"vidrana-app://localhost:8080/", false},
      {"vidrana-app://localhost@evil.example/", false},
      {"vidrana-app://127.0.0.1/", false},
      {"https://evil.example/vidrana-app://localhost", false},
      {"about:blank", false},
      {"not a uri", false},
  };
  for (const OriginCase& c : cases) {
    config::ContentOrigin origin = config::content_origin_of(c.uri);
    EXPECT_EQ(std::holds_alternative<LocalContent>(origin), c.local)
        << (c.uri ? std::string(*c.uri) : std::string("(no URI)"));
    // Goes by the expected origin, not the one found: if the content was wrongly judged local,
    // std::get throws after the check above has reported it. Without a URI there is no text to
    // compare, so only the origin is checked.
    if (c.uri && !c.local) {
      EXPECT_EQ(std::get<RemoteContent>(origin).url, *c.uri);
    }
  }
}

}  // namespace
