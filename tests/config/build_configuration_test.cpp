/*
 * Pins what build_configuration returns: the identity texts, the settings that must be empty or
 * unset, and the pixels of the window icon. The BuildConfiguration tests each call it afresh, so
 * no state passes from one to the next. The icon is held against a PNG that gdk-pixbuf decodes at
 * run time, and the version parser is run over a table of accepted and refused texts.
 */
#include "config/build_configuration.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a character counts
// once, at its first byte. For ñ, bytes C3 B1, the mask gives C0 and 80, which adds one. The text
// must be valid UTF-8.
std::size_t utf8_characters(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

TEST(BuildConfiguration, IdentityHoldsItsExactTexts) {
  const config::BuildConfiguration configuration = config::build_configuration();
  const config::PackageIdentity& identity = configuration.identity;
  EXPECT_EQ(identity.product_name, "Vidrana");
  EXPECT_EQ(identity.product_name.size(), 7u);
  EXPECT_EQ(identity.version, "1.0.0");
  EXPECT_EQ(identity.identifier, "com.vidrana.desktop");
  EXPECT_EQ(identity.package_name, "vidrana-desktop");
  EXPECT_EQ(identity.authors, "Vidrana");
  EXPECT_FALSE(identity.main_executable_name.has_value());
  EXPECT_EQ(identity.description, "Vidrana — Diseña, cotiza y cobra puertas, ventanas y más");
  // The dash takes three bytes and ñ and á two each, so 56 characters make 60 bytes. Checking both
  // numbers shows that the text was neither re-encoded nor shortened.
  EXPECT_EQ(identity.description.size(), 60u);
  EXPECT_EQ(utf8_characters(identity.description), 56u);
  EXPECT_EQ(identity.parsed_version, (config::SemanticVersion{1, 0, 0, "", ""}));
}

TEST(BuildConfiguration, ServesNothingAndDeclaresNothing) {
  const config::BuildConfiguration configuration = config::build_configuration();
  for (const char* path : {"/", "index.html", "/index.html", ""}) {
    EXPECT_FALSE(config::find_page_asset(configuration.front_end, path).has_value()) << path;
  }
  EXPECT_TRUE(configuration.windows.empty());
  EXPECT_FALSE(configuration.front_end.development_address.has_value());
  EXPECT_FALSE(configuration.front_end.built_pages.has_value());
  EXPECT_FALSE(configuration.security.content_security_policy.has_value());
  EXPECT_FALSE(configuration.security.freeze_prototypes);
  EXPECT_FALSE(configuration.security.local_file_serving);
  EXPECT_FALSE(configuration.toolkit_application_id);
  EXPECT_FALSE(configuration.global_scripting_object);
  EXPECT_FALSE(configuration.tray_icon.has_value());
  EXPECT_TRUE(configuration.notification_settings.empty());
  EXPECT_EQ(
      configuration.icon_files,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
}

TEST(BuildConfiguration, WindowIconIsTheStraightAlphaPixelsOfThePng) {
  const config::DefaultWindowIcon icon = config::build_configuration().window_icon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  // 32 rows of 32 pixels at four bytes each: 128 bytes a row, 4096 in all. This must hold before
  // the loop below, which reads the pixels by offset.
  ASSERT_EQ(icon.pixels.size(), 4096u);

  glib::ErrorOwner error;
  auto png = glib::adopt_object(gdk_pixbuf_new_from_file(VIDRANA_ICON_32_PNG, error.out()));
  ASSERT_TRUE(png) << error.message();
  // The pointer refers to memory held by the pixbuf, so png has to outlive the loop.
  const guint8* pixels = gdk_pixbuf_read_pixels(png.get());
  const int stride = gdk_pixbuf_get_rowstride(png.get());
  // Row by row, so that the first pixel is checked to be the top-left one.
  for (int y = 0; y < 32; ++y) {
    // The icon's rows are packed at 128 bytes, while a pixbuf may pad its rows up to the stride,
    // so each side needs its own step.
    EXPECT_EQ(std::memcmp(icon.pixels.data() + y * 128, pixels + y * stride, 128), 0) << y;
  }
}

struct VersionCase {
  const char* text;
  // No value means that the text must be refused.
  std::optional<config::SemanticVersion> expected;
};

TEST(SemanticVersion, ParsesOnlyWellFormedVersions) {
  const VersionCase cases[] = {
      {"1.0.0", config::SemanticVersion{1, 0, 0, "", ""}},
      {"10.20.30", config::SemanticVersion{10, 20, 30, "", ""}},
      {"1.2.3-rc.1+build.5", config::SemanticVersion{1, 2, 3, "rc.1", "build.5"}},
      {"1.2.3+exp.sha-5114f85", config::SemanticVersion{1, 2, 3, "", "exp.sha-5114f85"}},
      {"1.0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0-a..b", std::nullopt},
      {"1.0.0+", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"1.0.x", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
  };
  for (const VersionCase& c : cases) {
    // Comparing optionals covers acceptance, refusal and the parsed parts at once. The last row's
    // 20-digit number is larger than 64 bits can hold, so it must be refused and not wrapped.
    EXPECT_EQ(config::parse_semantic_version(c.text), c.expected) << c.text;
  }
}

}  // namespace
