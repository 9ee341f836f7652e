/*
 * Replaces the items of the web view's context menu with a set chosen by what was clicked.
 * shape_menu first reads what it still needs from the old menu, the spelling items and whether
 * Copy was offered, then empties it and builds the new one. Once the menu is emptied, neither
 * answer can be read from it. Stock items are carried out by the view, the page's items by the
 * GActions passed in.
 */
#include "context_menu.h"

#include <vector>

namespace nivra {

namespace {

// The view's own labels are in title case and differ from one engine version to the next.
WebKitContextMenuItem* stock(WebKitContextMenuAction action, const char* label) {
  return webkit_context_menu_item_new_from_stock_action_with_label(action, label);
}

// The null target means the action is activated without a parameter.
WebKitContextMenuItem* page_item(GAction* action, const char* label) {
  return webkit_context_menu_item_new_from_gaction(action, label, nullptr);
}

// The view's spelling guesses carry the word they put in; they are kept as the view made them.
struct Spelling {
  // Each pointer holds a reference of its own, which shape_menu gives back at its end.
  std::vector<WebKitContextMenuItem*> guesses;
  bool ignore = false;
  bool learn = false;
};

Spelling take_spelling(WebKitContextMenu* menu) {
  Spelling spelling;
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        // This reference keeps the item alive through webkit_context_menu_remove_all, which drops
        // the menu's own.
        spelling.guesses.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
        break;
      case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: spelling.ignore = true; break;
      case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: spelling.learn = true; break;
      default: break;
    }
  }
  return spelling;
}

bool offers_copy(WebKitContextMenu* menu) {
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr; entry = entry->next) {
    if (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(entry->data)) ==
        WEBKIT_CONTEXT_MENU_ACTION_COPY) {
      return true;
    }
  }
  return false;
}

}  // namespace

void shape_menu(WebKitContextMenu* menu, const MenuContext& context, const PageActions& actions) {
  Spelling spelling = take_spelling(menu);
  const bool copy = context.selection || offers_copy(menu);
  webkit_context_menu_remove_all(menu);
  // Adds a separator only after a real item, so none leads the menu and two never meet. Over a
  // link with nothing to copy, the call before Copy adds one and the call before Select all adds
  // none.
  const auto separate = [menu] {
    const guint count = webkit_context_menu_get_n_items(menu);
    if (count > 0 && !webkit_context_menu_item_is_separator(webkit_context_menu_get_item_at_position(menu, count - 1))) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
  };
  if (context.editable) {
    for (WebKitContextMenuItem* guess : spelling.guesses) webkit_context_menu_append(menu, guess);
    if (spelling.ignore) webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "_Ignore"));
    if (spelling.learn) {
      webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "Add to _dictionary"));
    }
    separate();
    webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_CUT, "Cu_t"));
    webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_COPY, "_Copy"));
    webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_PASTE, "_Paste"));
  } else {
    if (context.link) {
      webkit_context_menu_append(menu, page_item(actions.open_link, "_Open link"));
      webkit_context_menu_append(menu, page_item(actions.copy_link_address, "Copy link _address"));
    }
    if (context.image) webkit_context_menu_append(menu, page_item(actions.copy_image_address, "Copy _image address"));
    separate();
    if (copy) webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_COPY, "_Copy"));
  }
  separate();
  webkit_context_menu_append(menu, stock(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Select _all"));
  // Needed in both cases: appended guesses live on through the menu's own reference, and outside
  // editable text nothing else would release them.
  for (WebKitContextMenuItem* guess : spelling.guesses) g_object_unref(guess);
}

}  // namespace nivra
