#include "compositing.h"

#include <filesystem>

namespace nivra {

bool has_render_node(const std::string& dri_folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_compositing(WebKitSettings* settings) {
  // Without a GPU, WebKit's compositor draws every frame through Mesa's software rasteriser
  // on the CPU the page needs too: at launch it presents no frame for seconds while the
  // document is converted and placed, and the text reaches the screen about twice as late
  // as when the view paints directly.
  if (!has_render_node("/dev/dri")) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace nivra
