#include "platform_dirs.h"

#include <glib.h>

#include "paths.h"

namespace nivra {

std::optional<std::string> app_data_folder() {
  const char* base = g_get_user_data_dir();
  if (base == nullptr || *base == '\0') return std::nullopt;
  return join_path(base, kAppId);
}

std::string app_config_folder() { return join_path(g_get_user_config_dir(), kAppId); }

std::string app_cache_folder() { return join_path(g_get_user_cache_dir(), kAppId); }

}  // namespace nivra
