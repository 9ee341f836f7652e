/*
 * Builds WebKit context menus from tables, lets shape_menu rework them in place and compares the
 * result with a list of labels. A row gives the items offered, the MenuContext for what was
 * clicked and the items expected. menu_of turns the offered rows into a menu, and shown turns the
 * shaped menu back into strings, so one assertion covers a whole menu. The page's own entries are
 * GActions that the test creates once and shares between the rows.
 */
#include "context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivra {
namespace {

// Marks a separator in the Offered tables. It is this test's own value and not a WebKit action, so
// menu_of looks for it before asking for a stock item.
constexpr auto kSeparator = static_cast<WebKitContextMenuAction>(-1);

// Without a label WebKit supplies its own text for the action. A spelling guess needs one, since
// its label is the suggested word.
struct Offered {
  WebKitContextMenuAction action;
  const char* label = nullptr;
};

// The caller owns the returned menu and releases it with g_object_unref. New items carry a
// floating reference that the menu takes over, so they need no release of their own.
WebKitContextMenu* menu_of(const std::vector<Offered>& offered) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (const auto& item : offered) {
    webkit_context_menu_append(menu, item.action == kSeparator ? webkit_context_menu_item_new_separator()
                                     : item.label != nullptr
                                         ? webkit_context_menu_item_new_from_stock_action_with_label(item.action, item.label)
                                         : webkit_context_menu_item_new_from_stock_action(item.action));
  }
  return menu;
}

// Each item as its label, a page item with its action's name after "@", a separator as "-".
std::vector<std::string> shown(WebKitContextMenu* menu) {
  std::vector<std::string> items;
  // The list belongs to the menu, so it is not freed here.
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    // Handled first, because a separator has no action to take a label from.
    if (webkit_context_menu_item_is_separator(item)) {
      items.emplace_back("-");
      continue;
    }
    // The label is read through GtkAction, which GTK has deprecated; the macros silence that
    // warning here. An underscore in a label marks the key that selects the item, as the t in
    // Cu_t.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    std::string text = gtk_action_get_label(webkit_context_menu_item_get_action(item));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (webkit_context_menu_item_get_stock_action(item) == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) {
      // The item was made from a GAction, and its name shows which page action the entry would
      // start.
      text += std::string("@") + g_action_get_name(webkit_context_menu_item_get_gaction(item));
    }
    items.push_back(text);
  }
  return items;
}

TEST(ContextMenu, IsBuiltForWhatItWasOpenedOn) {
  GSimpleAction* open = g_simple_action_new("open-link", nullptr);
  GSimpleAction* copy_link = g_simple_action_new("copy-link-address", nullptr);
  GSimpleAction* copy_image = g_simple_action_new("copy-image-address", nullptr);
  // Filled by position, so the order decides which action an entry starts. A swap would show in
  // the names after "@".
  const PageActions actions{G_ACTION(open), G_ACTION(copy_link), G_ACTION(copy_image)};
  const std::vector<Offered> page = {
      {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK}, {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD}, {WEBKIT_CONTEXT_MENU_ACTION_RELOAD}};
  const std::vector<Offered> link = {{WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK},
                                     {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW},
                                     {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK},
                                     {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD}};
  // Delete, Input Methods and Unicode are offered for a field but must be gone from the result,
  // with no doubled separator left behind.
  const std::vector<Offered> field = {{WEBKIT_CONTEXT_MENU_ACTION_CUT},
                                      {WEBKIT_CONTEXT_MENU_ACTION_COPY},
                                      {WEBKIT_CONTEXT_MENU_ACTION_PASTE},
                                      {WEBKIT_CONTEXT_MENU_ACTION_DELETE},
                                      {kSeparator},
                                      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
                                      {kSeparator},
                                      {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS},
                                      {WEBKIT_CONTEXT_MENU_ACTION_UNICODE}};
  std::vector<Offered> misspelt = {{WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "tested"},
                                   {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "rested"},
                                   {kSeparator},
                                   {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING},
                                   {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING},
                                   {kSeparator}};
  misspelt.insert(misspelt.end(), field.begin(), field.end());
  std::vector<Offered> selected_link = link;
  selected_link.push_back({WEBKIT_CONTEXT_MENU_ACTION_COPY});

  // The result follows the context more than the offer. The page row gets Select all without being
  // offered it, and the last row gets Cut, Copy and Paste from editable alone. The spelling
  // guesses do depend on the offer, since their words come from its labels.
  struct Case {
    std::string menu;
    std::vector<Offered> offered;
    MenuContext context;
    std::vector<std::string> items;
  } cases[] = {
      {"the page", page, {}, {"Select _all"}},
      {"selected text", {{WEBKIT_CONTEXT_MENU_ACTION_COPY}}, {.selection = true}, {"_Copy", "-", "Select _all"}},
      {"a link", link, {.link = true}, {"_Open link@open-link", "Copy link _address@copy-link-address", "-", "Select _all"}},
      {"a selected link",
       selected_link,
       {.link = true, .selection = true},
       {"_Open link@open-link", "Copy link _address@copy-link-address", "-", "_Copy", "-", "Select _all"}},
      {"an image",
       {{WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW}, {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD}},
       {.image = true},
       {"Copy _image address@copy-image-address", "-", "Select _all"}},
      {"a field", field, {.editable = true}, {"Cu_t", "_Copy", "_Paste", "-", "Select _all"}},
      {"a misspelt word",
       misspelt,
       {.editable = true},
       {"tested", "rested", "_Ignore", "Add to _dictionary", "-", "Cu_t", "_Copy", "_Paste", "-", "Select _all"}},
      {"a misspelt word without guesses",
       {{WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "No Guesses Found"},
        {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING},
        {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING}},
       {.editable = true},
       {"No Guesses Found", "_Ignore", "Add to _dictionary", "-", "Cu_t", "_Copy", "_Paste", "-", "Select _all"}},
  };
  for (const auto& c : cases) {
    // shape_menu changes the menu it is given, so each row starts from a new one.
    WebKitContextMenu* menu = menu_of(c.offered);
    shape_menu(menu, c.context, actions);
    EXPECT_EQ(shown(menu), c.items) << c.menu;
    g_object_unref(menu);
  }
  // Drops the test's own references, after the last menu that used the actions has been released.
  g_object_unref(open);
  g_object_unref(copy_link);
  g_object_unref(copy_image);
}

}  // namespace
}  // namespace nivra
