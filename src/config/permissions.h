#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// One permission of a manifest: the commands it allows or denies, by full
// command name ("plugin:<facility>|<operation>").
struct Permission {
  std::string identifier;  // "allow-inner-size", "deny-inner-size", ...
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
};

// What one facility declares: its operations, an allow- and a deny- permission
// for each, and the set named "default". The entries of the default set name a
// permission of this manifest ("allow-title") or, qualified with a manifest
// key, a set of another manifest ("core:window:default").
struct PermissionManifest {
  std::string key;       // "core:window", "core", "notification"
  std::string facility;  // the facility part of its command names; empty for "core"
  std::vector<std::string> operations;
  std::vector<Permission> permissions;
  std::vector<std::string> default_set;
};

enum class GrantOrigin { Local, Remote };

// One allowance of one command.
struct CommandGrant {
  std::string command;
  GrantOrigin origin = GrantOrigin::Local;
  std::string remote_url_pattern;  // glob over the content's URL; remote grants only
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::size_t> scope;  // key into the command scope map; none here
};

using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using ScopeMap = std::map<std::string, std::vector<std::string>, std::less<>>;

struct GrantTable {
  GrantMap allow;
  GrantMap deny;
  ScopeMap command_scopes;
  ScopeMap global_scopes;
};

struct PermissionData {
  std::vector<PermissionManifest> manifests;
  GrantTable grants;
};

// "plugin:" + facility + "|" + operation.
std::string command_name(std::string_view facility, std::string_view operation);

// "allow-"/"deny-" + the operation with underscores turned into hyphens.
std::string allow_permission(std::string_view operation);
std::string deny_permission(std::string_view operation);

// The manifest with this key, or nothing.
const PermissionManifest* find_manifest(const PermissionData& data, std::string_view key);

// Every command allowed by a permission or set, named as in a default set
// ("core:default", "core:window:default", or "core:window:allow-title"),
// in the order the sets list them. Unknown names allow nothing.
std::vector<std::string> resolve_allowed_commands(const PermissionData& data,
                                                  std::string_view qualified_name);

// The shipped data: the nine core facilities, "core", "notification", and a
// grant table that allows the commands of "core:default" to local content in
// the window "main" and nothing else.
PermissionData build_permission_data();

}  // namespace config
