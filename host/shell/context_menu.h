// The web view's own context menus, stripped of what would take the page away.
#pragma once

#include <webkit2/webkit2.h>

namespace nivra {

// Removes the items that navigate the view (Back, Forward, Stop, Reload, Open Link): the
// page holds every open document's unsaved state, which leaving or reloading it throws
// away. Separators left at either end or next to each other go too. Main thread.
void remove_navigation_items(WebKitContextMenu* menu);

}  // namespace nivra
