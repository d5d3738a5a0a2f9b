/*
 * Fills the program's configuration from compiled-in constants and looks up paths in its table of
 * page assets. Only the identity, the icons and the permissions are set; the other members keep
 * their defaults, so the declared windows and the asset table stay empty.
 */
#include "config/build_configuration.h"

#include "config/identity.h"
#include "config/window_icon_pixels.h"

namespace config {

BuildConfiguration build_configuration() {
  BuildConfiguration configuration;

  PackageIdentity& identity = configuration.identity;
  identity.product_name = PRODUCT_NAME;
  identity.version = PRODUCT_VERSION;
  // A constant that always parses; value() cannot fail here.
  identity.parsed_version = parse_semantic_version(identity.version).value();
  identity.identifier = APPLICATION_IDENTIFIER;
  identity.package_name = PACKAGE_NAME;
  identity.description = PRODUCT_DESCRIPTION;
  identity.authors = identity.product_name;

  configuration.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                              "icons/icon.icns", "icons/icon.ico"};
  // The span refers to the pixel table, so copying the configuration does not copy the image.
  configuration.window_icon = DefaultWindowIcon{WINDOW_ICON_WIDTH, WINDOW_ICON_HEIGHT,
                                                std::span<const std::uint8_t>(WINDOW_ICON_PIXELS)};
  configuration.permissions = build_permission_data();
  return configuration;
}

std::optional<std::string_view> find_page_asset(const FrontEndSource& source,
                                                std::string_view path) {
  // The map's std::less<> lets it search by string_view without building a string.
  auto found = source.page_assets.find(path);
  if (found == source.page_assets.end()) return std::nullopt;
  // The view points into the map's own string and is valid only while that entry stays unchanged.
  return std::string_view(found->second);
}

}  // namespace config
