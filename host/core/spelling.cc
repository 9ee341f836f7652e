/*
 * Reduces locale settings to a list of dictionary names in order of preference, passing each entry
 * through one filter that strips, checks and deduplicates it.
 */
#include "spelling.h"

#include <algorithm>
#include <string_view>

namespace nivra {

namespace {

// "de_DE.UTF-8@euro" → "de_DE"; empty for a locale that names no language.
std::string language_of(std::string_view locale) {
  // The cut comes before the comparison, so "C.UTF-8" becomes "C" and is dropped as well.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return {};
  return std::string(locale);
}

}  // namespace

std::vector<std::string> spelling_languages(const char* language_list, const char* lang) {
  std::vector<std::string> languages;
  const auto add = [&languages](std::string_view locale) {
    std::string language = language_of(locale);
    if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end()) {
      languages.push_back(std::move(language));
    }
  };
  std::string_view list = language_list != nullptr ? language_list : "";
  while (!list.empty()) {
    const auto colon = list.find(':');
    // Without a colon the substr takes the whole rest. An empty entry, as in "de::fr", is ignored
    // by add.
    add(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  if (lang != nullptr) add(lang);
  if (languages.empty()) languages.emplace_back("en_US");
  return languages;
}

}  // namespace nivra
