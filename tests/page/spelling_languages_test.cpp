/*
 * Checks how the locale settings become the list of spell-checking languages: the user's language
 * first, then es_ES as a fixed companion.
 */
#include "page/spelling_languages.h"

#include <gtest/gtest.h>

namespace {

using Languages = std::vector<std::string>;

TEST(SpellingLanguages, TheUsersLanguageFirstAndSpanishAlways) {
  // Encoding and modifier are cut off, so "ca_ES.UTF-8@valencia" gives ca_ES. A user already on
  // es_ES gets it once. An empty variable counts as unset and the next one is read; a malformed
  // name such as "en_us" leaves just es_ES.
  const struct {
    page::LocaleSettings locale;
    Languages expected;
  } cases[] = {
      {{"", "", "es_ES.UTF-8"}, {"es_ES"}},
      {{"", "", "es_MX.UTF-8"}, {"es_MX", "es_ES"}},
      {{"", "", "ca_ES.UTF-8@valencia"}, {"ca_ES", "es_ES"}},
      {{"", "", "en_US.UTF-8"}, {"en_US", "es_ES"}},
      {{"", "", "gl"}, {"gl", "es_ES"}},
      {{"", "", "ast_ES.UTF-8"}, {"ast_ES", "es_ES"}},
      // POSIX order: LC_ALL, then LC_MESSAGES, then LANG.
      {{"", "pt_PT.UTF-8", "es_ES.UTF-8"}, {"pt_PT", "es_ES"}},
      {{"fr_FR", "pt_PT.UTF-8", "es_ES.UTF-8"}, {"fr_FR", "es_ES"}},
      // No language named, or not a locale name at all.
      {{"", "", ""}, {"es_ES"}},
      {{"", "", "C.UTF-8"}, {"es_ES"}},
      {{"", "", "POSIX"}, {"es_ES"}},
      {{"", "", "../../etc/x"}, {"es_ES"}},
      {{"", "", "en_us"}, {"es_ES"}},
      {{"", "", "EN"}, {"es_ES"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::spelling_languages(c.locale), c.expected)
        << c.locale.lc_all << "|" << c.locale.lc_messages << "|" << c.locale.lang;
  }
}

}  // namespace
