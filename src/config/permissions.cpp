/*
 * Turns fixed lists of operations into manifests of allow and deny permissions, then expands one
 * default set into the grant table. Resolving goes from the "core" set to each core facility's
 * set, and from there to single allow permissions and their commands, so the manifests have to
 * exist before the grants are made. Moving an operation between a facility's two lists therefore
 * changes what is granted, with no second place to edit.
 */
#include "config/permissions.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "config/service.h"

namespace config {

namespace {

using Operations = std::initializer_list<std::string_view>;

// A facility's operations: those its default set allows, then the rest. Only
// read-mostly operations go into a default set; anything that creates, moves,
// resizes, shows, hides, closes or restyles a window or web view stays out.
struct FacilityOperations {
  std::string_view facility;
  // An initializer_list does not own its elements. Those of the tables below live as long as the
  // tables, which are namespace-scope constants; a copy of a list taken from a shorter-lived
  // object would dangle.
  Operations in_default_set;
  Operations outside_default_set;
};

// The order here becomes the order of the manifests and of the entries in the default set of
// "core". Operation names may repeat across facilities, as "title" does in window and webview: the
// facility part keeps "plugin:window|title" and "plugin:webview|title" apart.
const FacilityOperations CORE_FACILITIES[] = {
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute", "separator", "delimiter"},
     {}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}, {}},
    {"window",
     {"get_all_windows",
      "scale_factor",
      "inner_position",
      "outer_position",
      "inner_size",
      "outer_size",
      "is_fullscreen",
      "is_minimized",
      "is_maximized",
      "is_focused",
      "is_decorated",
      "is_resizable",
      "is_maximizable",
      "is_minimizable",
      "is_closable",
      "is_visible",
      "is_enabled",
      "is_always_on_top",
      "title",
      "current_monitor",
      "primary_monitor",
      "monitor_from_point",
      "available_monitors",
      "cursor_position",
      "theme",
      "toggle_maximize"},
     {"create",
      "set_title",
      "set_size",
      "set_min_size",
      "set_max_size",
      "set_position",
      "center",
      "show",
      "hide",
      "close",
      "destroy",
      "minimize",
      "unminimize",
      "maximize",
      "unmaximize",
      "set_fullscreen",
      "set_decorations",
      "set_shadow",
      "set_always_on_top",
      "set_icon",
      "set_theme",
      "set_background_color",
      "set_focus",
      "set_resizable",
      "start_dragging"}},
    {"webview",
     {"get_all_webviews", "position", "size", "url", "title", "zoom", "is_loading", "can_go_back",
      "can_go_forward", "is_devtools_open", "toggle_devtools"},
     {"create_webview", "create_webview_window", "set_webview_size", "set_webview_position",
      "set_webview_focus", "set_webview_zoom", "set_webview_background_color", "webview_show",
      "webview_hide", "webview_close", "reparent", "navigate"}},
    {"app",
     {"version", "name", "identifier", "framework_version", "default_window_icon", "bundle_type",
      "data_store_identifiers", "locale"},
     {"show", "hide", "set_theme", "remove_data_store"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
    {"resources", {"release"}, {}},
    {"menu",
     {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "text",
      "set_text", "is_enabled", "set_enabled", "set_accelerator", "is_checked", "set_checked",
      "set_icon", "default_menu"},
     {"popup", "set_as_app_menu", "set_as_window_menu"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"},
     {"set_visible"}},
};

// The page notification facility: declared so that its commands have
// permissions, but no grant refers to its default set.
const FacilityOperations NOTIFICATION_FACILITY = {
    "notification", {"is_permission_granted", "request_permission", "notify"}, {}};

std::string permission_suffix(std::string_view operation) {
  std::string suffix(operation);
  std::replace(suffix.begin(), suffix.end(), '_', '-');
  return suffix;
}

// Each operation yields two permissions for the same command. For "inner_size" in window they are
// "allow-inner-size" and "deny-inner-size", both about "plugin:window|inner_size"; the first lists
// it as allowed, the second as denied.
PermissionManifest facility_manifest(std::string key, const FacilityOperations& operations) {
  PermissionManifest manifest;
  manifest.key = std::move(key);
  // The key and the facility differ for core facilities: the key is "core:window" while command
  // names use plain "window". Building commands from the key would give names that no longer
  // match.
  manifest.facility = std::string(operations.facility);
  auto add_operation = [&](std::string_view operation, bool in_default_set) {
    std::string command = command_name(operations.facility, operation);
    manifest.operations.emplace_back(operation);
    manifest.permissions.push_back(Permission{allow_permission(operation), {command}, {}});
    manifest.permissions.push_back(Permission{deny_permission(operation), {}, {command}});
    // The entry is stored without the manifest key; resolve_into tells it from a reference to
    // another set by the missing colon, so operation names must not contain one.
    if (in_default_set) manifest.default_set.push_back(allow_permission(operation));
  };
  for (std::string_view operation : operations.in_default_set) add_operation(operation, true);
  for (std::string_view operation : operations.outside_default_set) add_operation(operation, false);
  return manifest;
}

// Keeps the order of first appearance. A command reached through several sets stays listed once,
// which later gives it a single grant.
void append_unique(std::vector<std::string>& into, const std::vector<std::string>& more) {
  for (const std::string& item : more) {
    if (std::find(into.begin(), into.end(), item) == into.end()) into.push_back(item);
  }
}

void resolve_into(const PermissionData& data, std::string_view qualified_name, int depth,
                  std::vector<std::string>& commands) {
  // Sets refer to sets at most one level deep here; the bound only guards
  // against a set that names itself.
  if (depth > 8) return;
  // The last colon is the one that counts, because keys may hold colons themselves:
  // "core:window:allow-title" splits into "core:window" and "allow-title".
  std::size_t colon = qualified_name.rfind(':');
  if (colon == std::string_view::npos) return;
  const PermissionManifest* manifest = find_manifest(data, qualified_name.substr(0, colon));
  if (manifest == nullptr) return;
  std::string_view name = qualified_name.substr(colon + 1);
  if (name == "default") {
    for (const std::string& entry : manifest->default_set) {
      if (entry.find(':') != std::string::npos) {
        // An entry with a colon is already a full name and is followed as it is. Resolving
        // "core:default" reaches "core:window:default" at depth 1 and "core:window:allow-title" at
        // depth 2, well within the bound.
        resolve_into(data, entry, depth + 1, commands);
      } else {
        resolve_into(data, manifest->key + ":" + entry, depth + 1, commands);
      }
    }
    return;
  }
  for (const Permission& permission : manifest->permissions) {
    // Naming a deny permission is harmless here: it is found, but its allowed_commands is empty,
    // so nothing is added.
    if (permission.identifier == name) append_unique(commands, permission.allowed_commands);
  }
}

}  // namespace

std::string command_name(std::string_view facility, std::string_view operation) {
  std::string name = "plugin:";
  name += facility;
  name += '|';
  name += operation;
  return name;
}

std::string allow_permission(std::string_view operation) {
  return "allow-" + permission_suffix(operation);
}

std::string deny_permission(std::string_view operation) {
  return "deny-" + permission_suffix(operation);
}

const PermissionManifest* find_manifest(const PermissionData& data, std::string_view key) {
  for (const PermissionManifest& manifest : data.manifests) {
    // This points into the manifests vector, so adding a manifest afterwards may leave the pointer
    // dangling.
    if (manifest.key == key) return &manifest;
  }
  return nullptr;
}

std::vector<std::string> resolve_allowed_commands(const PermissionData& data,
                                                  std::string_view qualified_name) {
  // An unknown name and a set that allows nothing both come back as an empty list; a caller that
  // must tell them apart has to ask find_manifest.
  std::vector<std::string> commands;
  resolve_into(data, qualified_name, 0, commands);
  return commands;
}

PermissionData build_permission_data() {
  PermissionData data;

  // This manifest only gathers other sets. It has no operations or permissions of its own, so a
  // name such as "core:allow-title" resolves to nothing.
  PermissionManifest core;
  core.key = "core";
  for (const FacilityOperations& facility : CORE_FACILITIES) {
    std::string key = "core:" + std::string(facility.facility);
    // The reference has to be built before the next line moves the key away.
    core.default_set.push_back(key + ":default");
    data.manifests.push_back(facility_manifest(std::move(key), facility));
  }
  // "core" must be in the list before the loop below resolves "core:default"; otherwise the lookup
  // finds no manifest and the grant table stays empty.
  data.manifests.push_back(std::move(core));
  data.manifests.push_back(facility_manifest("notification", NOTIFICATION_FACILITY));

  // The one granted set: "core:default", to local content in the main window.
  for (std::string& command : resolve_allowed_commands(data, "core:default")) {
    // webview_patterns is left empty, so these grants can match by window label alone.
    CommandGrant grant;
    grant.command = command;
    grant.origin = GrantOrigin::Local;
    grant.window_patterns = {std::string(MAIN_WINDOW_LABEL)};
    // The grant took its own copy of the name above, so the string can now be moved into the map
    // key.
    data.grants.allow[std::move(command)].push_back(std::move(grant));
  }
  return data;
}

}  // namespace config
