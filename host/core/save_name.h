// The name a Save dialog's answer is saved under: it always ends in an extension the host
// will write, whatever the user typed.
#pragma once

#include <string>

namespace nivra {

// purpose "export": html/htm kept, else ".html" appended. Any other purpose: a document
// extension kept, else "." and the suggested name's document extension (or "md") appended.
std::string fix_save_extension(const std::string& chosen, const std::string& suggested, const std::string& purpose);

}  // namespace nivra
