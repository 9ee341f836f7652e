// Where the application keeps its files on this system.
#pragma once

#include <optional>
#include <string>

namespace nivra {

inline constexpr const char* kAppId = "app.nivra.Nivra";

// $XDG_DATA_HOME/<app id>: the known-files list, drafts, the web view's storage.
std::optional<std::string> app_data_folder();
// $XDG_CONFIG_HOME/<app id>: the window's size and place.
std::string app_config_folder();
// $XDG_CACHE_HOME/<app id>: the web view's caches.
std::string app_cache_folder();
// Where a print of a document without a folder of its own goes: the user's documents
// folder, else their home.
std::string default_print_folder();

}  // namespace nivra
