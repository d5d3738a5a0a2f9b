#include "page/spelling_languages.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace page {
namespace {

constexpr std::string_view SPANISH = "es_ES";

bool all_of_class(std::string_view text, int (*test)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
    return test(static_cast<unsigned char>(c)) != 0;
  });
}

// "ll[_CC][.codeset][@modifier]" to "ll" or "ll_CC"; nothing for "C", "POSIX"
// or anything not of that shape.
std::optional<std::string> language_of(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string_view language = locale.substr(0, locale.find('_'));
  if (language.size() < 2 || language.size() > 3 || !all_of_class(language, std::islower)) {
    return std::nullopt;
  }
  if (language.size() == locale.size()) return std::string(language);
  std::string_view country = locale.substr(language.size() + 1);
  if (country.size() != 2 || !all_of_class(country, std::isupper)) return std::nullopt;
  return std::string(locale);
}

}  // namespace

std::vector<std::string> spelling_languages(const LocaleSettings& locale) {
  std::string_view effective = !locale.lc_all.empty()        ? locale.lc_all
                               : !locale.lc_messages.empty() ? locale.lc_messages
                                                             : locale.lang;
  std::vector<std::string> languages;
  std::optional<std::string> own = language_of(effective);
  if (own) languages.push_back(*own);
  // A Spanish variant of the user's own keeps its words; Spain's dictionary
  // is the one always installed alongside.
  if (own != SPANISH) languages.emplace_back(SPANISH);
  return languages;
}

}  // namespace page
