// Which dictionaries the spell checker uses.
#pragma once

#include <string>
#include <vector>

namespace nivra {

// The spell-checking languages of a locale given as the LANGUAGE and LANG variables (each
// may be null): LANGUAGE's colon-separated list first, then LANG, as "lang" or
// "lang_COUNTRY" without encoding or modifier, each once. The C and POSIX locales name no
// language; en_US stands in when nothing else is named.
std::vector<std::string> spelling_languages(const char* language_list, const char* lang);

}  // namespace nivra
