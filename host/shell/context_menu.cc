#include "context_menu.h"

namespace nivra {

namespace {

bool navigates(WebKitContextMenuItem* item) {
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return true;
    default:
      return false;
  }
}

}  // namespace

void remove_navigation_items(WebKitContextMenu* menu) {
  guint index = 0;
  bool after_item = false;
  while (index < webkit_context_menu_get_n_items(menu)) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, index);
    const bool separator = webkit_context_menu_item_is_separator(item);
    if (navigates(item) || (separator && !after_item)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    after_item = !separator;
    ++index;
  }
  const guint count = webkit_context_menu_get_n_items(menu);
  if (count > 0) {
    WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
    if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
  }
}

}  // namespace nivra
