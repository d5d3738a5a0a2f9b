#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace page {

// The locale settings of the environment, as POSIX ranks them for messages.
struct LocaleSettings {
  std::string_view lc_all;
  std::string_view lc_messages;
  std::string_view lang;
};

// The dictionaries to check text with, as "ll" or "ll_CC" names: the user's
// language first, and Spanish always among them.
std::vector<std::string> spelling_languages(const LocaleSettings& locale);

}  // namespace page
