// Hands URLs to the system's default programs and shows files in the file manager.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nivra {

// Called on the main thread with nothing on success, or the failure's description.
using OpenerDone = std::function<void(std::optional<std::string> failure)>;

// Only http, https, mailto and tel URLs are opened; anything else fails at once.
void open_url(const std::string& url, OpenerDone done);

// Opens the file with the system's default program for its type.
void open_file(const std::string& path, OpenerDone done);

// Asks the file manager to show the file selected; falls back to opening its folder.
void reveal_path(const std::string& path, OpenerDone done);

}  // namespace nivra
