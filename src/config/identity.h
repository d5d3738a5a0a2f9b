#pragma once

#include <string_view>

// Who the application is. The window title and the fallback notification
// title are the product name.
inline constexpr std::string_view PRODUCT_NAME = "Vidrana";
inline constexpr std::string_view PRODUCT_VERSION = "1.0.0";
inline constexpr std::string_view APPLICATION_IDENTIFIER = "com.vidrana.desktop";
inline constexpr std::string_view PACKAGE_NAME = "vidrana-desktop";
inline constexpr std::string_view PRODUCT_DESCRIPTION =
    "Vidrana — Diseña, cotiza y cobra puertas, ventanas y más";
