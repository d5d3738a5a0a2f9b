/*
 * Checks how the data directory is chosen from the two environment values: an absolute
 * XDG_DATA_HOME wins, even without a home, a relative, empty or unset one falls back to
 * .local/share under an absolute home, and otherwise there is no directory.
 */
#include "config/data_directory.h"

#include <gtest/gtest.h>

namespace {

struct DirectoryCase {
  const char* name;
  // An unset variable is no value, which is distinct from one set to an empty text.
  std::optional<std::string_view> xdg_data_home;
  std::optional<std::string_view> home;
  std::optional<std::string> expected;
};

TEST(WebDataDirectory, FollowsTheBaseDirectoryRules) {
  const DirectoryCase cases[] = {
      {"absolute XDG_DATA_HOME", "/data/me", "/home/me", "/data/me/com.vidrana.desktop"},
      {"absolute with slash", "/data/me/", "/home/me", "/data/me/com.vidrana.desktop"},
      {"relative XDG_DATA_HOME", "data", "/home/me", "/home/me/.local/share/com.vidrana.desktop"},
      {"empty XDG_DATA_HOME", "", "/home/me", "/home/me/.local/share/com.vidrana.desktop"},
      {"unset XDG_DATA_HOME", std::nullopt, "/home/me",
       "/home/me/.local/share/com.vidrana.desktop"},
      {"no home", std::nullopt, std::nullopt, std::nullopt},
      {"relative home", std::nullopt, "me", std::nullopt},
      {"no home but absolute XDG_DATA_HOME", "/data", std::nullopt, "/data/com.vidrana.desktop"},
  };
  for (const DirectoryCase& c : cases) {
    EXPECT_EQ(config::web_data_directory(c.xdg_data_home, c.home, "com.vidrana.desktop"),
              c.expected)
        << c.name;
  }
}

}  // namespace
