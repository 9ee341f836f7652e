/*
 * Joins the application id to the user's base folders: GLib names those for configuration and
 * caches, the platform layer is asked for the data folder.
 */
#include "platform_dirs.h"

#include <glib.h>

#include "paths.h"
#include "platform/platform.h"

namespace nivra {

std::optional<std::string> app_data_folder() { return platform::app_data_folder(kAppId); }

std::string app_config_folder() { return join_path(g_get_user_config_dir(), kAppId); }

std::string app_cache_folder() { return join_path(g_get_user_cache_dir(), kAppId); }

std::string default_print_folder() {
  const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  return documents != nullptr ? documents : g_get_home_dir();
}

}  // namespace nivra
