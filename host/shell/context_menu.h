// The web view's context menus, made into the application's own.
#pragma once

#include <webkit2/webkit2.h>

namespace nivra {

// What the menu was opened on, as the view's hit test tells it.
struct MenuContext {
  bool editable = false;
  bool link = false;
  bool image = false;
  bool selection = false;
};

// The items only the page can carry out, because it knows the address the document wrote
// where the view knows only the page's own. Borrowed.
struct PageActions {
  GAction* open_link = nullptr;
  GAction* copy_link_address = nullptr;
  GAction* copy_image_address = nullptr;
};

// Rebuilds `menu` from the view's: in text being edited, the spelling guesses with Ignore
// and Add to dictionary, then Cut, Copy, Paste and Select all; elsewhere the page's link and
// image items, Copy over a selection and Select all. Nothing that would take the page away
// (Back, Reload, the view's own Open Link, which would load the page's address) survives:
// the page holds every open document's unsaved state. Main thread.
void shape_menu(WebKitContextMenu* menu, const MenuContext& context, const PageActions& actions);

}  // namespace nivra
