#include "save_name.h"

#include "paths.h"

namespace nivra {

std::string fix_save_extension(const std::string& chosen, const std::string& suggested, const std::string& purpose) {
  // A name ending in a separator has no extension to keep, and one appended after the
  // separator would name a hidden file without an extension: the name is the text before.
  std::string path = chosen;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (file_name_of(path).empty()) {
    const std::string offered = file_name_of(suggested);
    path = join_path(path, offered.empty() ? "Untitled" : offered);
  }
  if (purpose == "export") {
    return has_extension(path, kExportExtensions) ? path : path + ".html";
  }
  if (has_extension(path, kDocumentExtensions)) return path;
  const bool suggested_fits = has_extension(suggested, kDocumentExtensions);
  return path + "." + (suggested_fits ? *extension_of(suggested) : std::string("md"));
}

}  // namespace nivra
