// Whether the web view composites its frames on the GPU.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace nivra {

// Whether `dri_folder` holds a DRM render node, through which a GPU draws.
bool has_render_node(const std::string& dri_folder);

// Turns compositing off where no GPU can do it (see compositing.cc).
void choose_compositing(WebKitSettings* settings);

}  // namespace nivra
