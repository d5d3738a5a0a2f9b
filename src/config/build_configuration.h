#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions.h"
#include "config/semantic_version.h"

namespace config {

struct PackageIdentity {
  std::string product_name;
  std::string version;
  SemanticVersion parsed_version;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::string authors;
  std::optional<std::string> main_executable_name;
};

// Straight-alpha RGBA pixels, top row first, borrowed from the executable's
// read-only data.
struct DefaultWindowIcon {
  std::uint32_t width;
  std::uint32_t height;
  std::span<const std::uint8_t> pixels;
};

// Where pages would come from. The application serves none of its own.
struct FrontEndSource {
  std::optional<std::string> development_address;
  std::optional<std::string> built_pages;
  std::map<std::string, std::string, std::less<>> page_assets;
};

enum class IsolationLayer { None };

struct SecuritySettings {
  std::optional<std::string> content_security_policy;
  std::optional<std::string> development_content_security_policy;
  bool freeze_prototypes = false;
  IsolationLayer isolation = IsolationLayer::None;
  std::optional<std::map<std::string, std::string>> extra_response_headers;
  bool local_file_serving = false;
  std::vector<std::string> local_file_allowed_paths;
  std::vector<std::string> capabilities;
};

struct BuildConfiguration {
  PackageIdentity identity;
  std::vector<std::string> icon_files;
  DefaultWindowIcon window_icon;
  std::vector<std::string> windows;  // declared windows: none, the main one is built in code
  FrontEndSource front_end;
  SecuritySettings security;
  bool global_scripting_object = false;
  bool toolkit_application_id = false;
  std::optional<std::string> tray_icon;
  std::map<std::string, std::string> notification_settings;
  PermissionData permissions;
};

// Built once at start-up from constants compiled into the program.
BuildConfiguration build_configuration();

// The page-asset table's answer for a path: always nothing here.
std::optional<std::string_view> find_page_asset(const FrontEndSource& source,
                                                std::string_view path);

}  // namespace config
