#include "save_name.h"

#include "paths.h"

namespace nivra {

std::string fix_save_extension(const std::string& chosen, const std::string& suggested, const std::string& purpose) {
  if (purpose == "export") {
    return has_extension(chosen, kExportExtensions) ? chosen : chosen + ".html";
  }
  if (has_extension(chosen, kDocumentExtensions)) return chosen;
  const bool suggested_fits = has_extension(suggested, kDocumentExtensions);
  return chosen + "." + (suggested_fits ? *extension_of(suggested) : std::string("md"));
}

}  // namespace nivra
