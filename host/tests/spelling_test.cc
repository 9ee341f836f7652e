/*
 * Checks how spelling_languages turns two locale values into an ordered list of languages that is
 * never empty in these cases.
 */
#include "spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivra {
namespace {

TEST(Spelling, LanguagesComeFromTheLocale) {
  // A non-empty first value wins over the second. Encodings and "@" modifiers are cut off, empty
  // entries skipped, and "C" or "POSIX" name no language, leaving "en_US".
  struct Case {
    const char* language;
    const char* lang;
    std::vector<std::string> languages;
  } cases[] = {
      {nullptr, "de_DE.UTF-8", {"de_DE"}},
      {nullptr, "fr_FR@euro", {"fr_FR"}},
      {"pt_BR:en_GB", "pt_BR.UTF-8", {"pt_BR", "en_GB"}},
      {"sv::en", nullptr, {"sv", "en"}},
      {"", "nl_NL.UTF-8", {"nl_NL"}},
      {nullptr, nullptr, {"en_US"}},
      {nullptr, "C.UTF-8", {"en_US"}},
      {"POSIX", "C", {"en_US"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spelling_languages(c.language, c.lang), c.languages)
        << (c.language ? c.language : "(unset)") << " / " << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace nivra
