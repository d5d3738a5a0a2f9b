/*
 * Checks the permission data for consistency and for what it opens. The manifests list operations,
 * permissions and default sets; the default sets resolve to command names, and the grant table
 * maps command names to grants. The tests follow that path: first the manifests by themselves,
 * then the grant table against the resolved core default set, and last the granted names word by
 * word, so that no unwanted operation slips in through a default set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/build_configuration.h"
#include "config/permissions.h"

namespace {

// The facilities under core, by bare name. Manifest keys put core: in front, while command names
// use the bare form, as in plugin:window|title.
const char* const CORE_FACILITIES[] = {"path",  "event",     "window", "webview", "app",
                                       "image", "resources", "menu",   "tray"};

// Built on getline, so an empty text gives no parts and a trailing separator adds no empty one.
// For example, toggle_maximize splits into toggle and maximize.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

struct CommandParts {
  std::string facility;
  std::string operation;
};

// Splits at the first bar after the seven characters of the prefix: plugin:window|set_size has its
// bar at 13, which gives window and set_size. The checks are EXPECT because the fatal ASSERT forms
// cannot be used in a function that returns a value.
CommandParts parse_command(const std::string& command) {
  EXPECT_EQ(command.rfind("plugin:", 0), 0u) << command;
  std::size_t bar = command.find('|');
  EXPECT_NE(bar, std::string::npos) << command;
  return {command.substr(7, bar - 7), command.substr(bar + 1)};
}

TEST(PermissionData, ManifestsDeclareAllowAndDenyForEveryOperation) {
  const config::PermissionData data = config::build_permission_data();
  // The nine core facilities, core itself and notification.
  ASSERT_EQ(data.manifests.size(), 11u);

  for (const char* facility : CORE_FACILITIES) {
    const config::PermissionManifest* manifest =
        config::find_manifest(data, std::string("core:") + facility);
    ASSERT_NE(manifest, nullptr) << facility;
    EXPECT_EQ(manifest->facility, facility);
    EXPECT_FALSE(manifest->default_set.empty()) << facility;
  }
  const config::PermissionManifest* core = config::find_manifest(data, "core");
  ASSERT_NE(core, nullptr);
  // The core manifest has no operations of its own. Its default set names other default sets, so
  // resolving core:default has to follow those names to reach any command.
  EXPECT_TRUE(core->operations.empty());
  EXPECT_EQ(core->default_set,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));

  const config::PermissionManifest* notification = config::find_manifest(data, "notification");
  ASSERT_NE(notification, nullptr);
  EXPECT_EQ(notification->operations,
            (std::vector<std::string>{"is_permission_granted", "request_permission", "notify"}));
  EXPECT_EQ(config::resolve_allowed_commands(data, "notification:default"),
            (std::vector<std::string>{"plugin:notification|is_permission_granted",
                                      "plugin:notification|request_permission",
                                      "plugin:notification|notify"}));

  for (const config::PermissionManifest& manifest : data.manifests) {
    std::set<std::string> identifiers;
    for (const config::Permission& permission : manifest.permissions) {
      // The insertion reports false for an identifier already present, which catches duplicates
      // within one manifest.
      EXPECT_TRUE(identifiers.insert(permission.identifier).second) << permission.identifier;
    }
    for (const std::string& operation : manifest.operations) {
      // Operations are written with underscores and permission identifiers with hyphens: set_size
      // must have allow-set-size and deny-set-size.
      std::string hyphenated = operation;
      std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
      EXPECT_TRUE(identifiers.count("allow-" + hyphenated)) << manifest.key << " " << operation;
      EXPECT_TRUE(identifiers.count("deny-" + hyphenated)) << manifest.key << " " << operation;
    }
    // With both names found for each operation, an equal count leaves no room for a further
    // permission. Notification has three operations and so six identifiers; core has none of
    // either.
    EXPECT_EQ(identifiers.size(), 2 * manifest.operations.size()) << manifest.key;
  }

  const config::PermissionManifest* window = config::find_manifest(data, "core:window");
  ASSERT_NE(window, nullptr);
  // Without this flag the loop would pass silently if the permission were missing.
  bool found_deny_set_size = false;
  for (const config::Permission& permission : window->permissions) {
    if (permission.identifier == "deny-set-size") {
      found_deny_set_size = true;
      EXPECT_TRUE(permission.allowed_commands.empty());
      // A deny permission fills only the denied list, and the command there keeps its underscore
      // although the identifier has a hyphen.
      EXPECT_EQ(permission.denied_commands, std::vector<std::string>{"plugin:window|set_size"});
    }
  }
  EXPECT_TRUE(found_deny_set_size);
}

TEST(PermissionData, GrantTableHoldsOneLocalMainGrantForEachCoreDefaultCommand) {
  const config::BuildConfiguration configuration = config::build_configuration();
  const config::PermissionData& data = configuration.permissions;
  const config::GrantTable& table = data.grants;

  std::vector<std::string> core_default = config::resolve_allowed_commands(data, "core:default");
  EXPECT_EQ(core_default.size(), 92u);
  // A set of the same size shows that no command was resolved twice. Together with the equal table
  // size and the lookups below, this makes the table hold exactly the resolved commands.
  EXPECT_EQ(std::set<std::string>(core_default.begin(), core_default.end()).size(), 92u);

  ASSERT_EQ(table.allow.size(), 92u);
  for (const std::string& command : core_default) {
    auto found = table.allow.find(command);
    ASSERT_NE(found, table.allow.end()) << command;
    ASSERT_EQ(found->second.size(), 1u) << command;
    const config::CommandGrant& grant = found->second.front();
    EXPECT_EQ(grant.command, command);
    EXPECT_EQ(grant.origin, config::GrantOrigin::Local) << command;
    EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << command;
    // A request can be granted by its web-view label alone, so a pattern here would open the
    // command to windows other than main.
    EXPECT_TRUE(grant.webview_patterns.empty()) << command;
    EXPECT_FALSE(grant.scope.has_value()) << command;
  }
  EXPECT_TRUE(table.deny.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_TRUE(table.global_scopes.empty());

  std::set<std::string> facilities;
  for (const auto& [command, grants] : table.allow)
    facilities.insert(parse_command(command).facility);
  // Equality works both ways: each core facility has at least one granted command, and no other
  // facility, notification included, has one.
  EXPECT_EQ(facilities,
            std::set<std::string>(std::begin(CORE_FACILITIES), std::end(CORE_FACILITIES)));
}

// Words that mark an operation that creates, moves, resizes, shows, hides,
// closes or restyles a window or web view.
const std::set<std::string> WINDOW_CHANGING_WORDS = {
    "create",   "new",      "set",    "move",     "resize",     "show",     "hide",
    "close",    "destroy",  "center", "minimize", "unminimize", "maximize", "unmaximize",
    "reparent", "navigate", "popup",  "start",    "dragging",   "focus"};

// Judges commands by the words in their names, so a newly granted operation is caught without
// being listed here, provided its name uses one of the marked words.
TEST(PermissionData, NoGrantOpensWindowChangesOrNotifications) {
  const config::PermissionData data = config::build_permission_data();
  for (const auto& [command, grants] : data.grants.allow) {
    CommandParts parts = parse_command(command);
    EXPECT_NE(parts.facility, "notification") << command;
    std::vector<std::string> words = split(parts.operation, '_');
    for (const std::string& word : words) {
      EXPECT_NE(word, "notify") << command;
      EXPECT_NE(word, "notification") << command;
    }
    bool about_windows = parts.facility == "window" || parts.facility == "webview";
    for (const std::string& word : words) {
      // An operation of another facility can touch a window too: set_as_window_menu belongs to
      // menu but contains the word window.
      if (word == "window" || word == "webview") about_windows = true;
    }
    // Elsewhere words such as new or set say nothing about windows, so those commands are left out
    // of the word check.
    if (!about_windows) continue;
    // Toggling maximising is the one window change the default set opens.
    if (parts.facility == "window" && parts.operation == "toggle_maximize") continue;
    for (const std::string& word : words) {
      // Whole words are compared, so a name like is_maximized, which only reads state, is not
      // mistaken for maximize.
      EXPECT_EQ(WINDOW_CHANGING_WORDS.count(word), 0u) << command;
    }
  }
  // The window-changing operations exist, but only outside the default sets.
  for (const char* command : {"plugin:window|set_size", "plugin:window|close",
                              "plugin:webview|create_webview", "plugin:menu|set_as_window_menu"}) {
    // Checks that these names are absent from the table; the word rules above see only what was
    // granted.
    EXPECT_EQ(data.grants.allow.count(command), 0u) << command;
  }
}

}  // namespace
