// The web view's context menu: the engine's editing and spelling items, and
// our own for links, images and printing, each carried out here. The engine's
// own "new window" items are never offered: they finished one view into two
// windows.

#include <cstdint>
#include <string>
#include <vector>

#include "glib/object_owner.h"
#include "page/context_menu.h"
#include "page/navigation_decision.h"
#include "shell/app/application_state.h"
#include "shell/downloads/downloads.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

page::EngineItem engine_item_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return page::EngineItem::Separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      return page::EngineItem::SpellingGuess;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      return page::EngineItem::NoGuessesFound;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      return page::EngineItem::IgnoreSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return page::EngineItem::LearnSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return page::EngineItem::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return page::EngineItem::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return page::EngineItem::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return page::EngineItem::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return page::EngineItem::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return page::EngineItem::SelectAll;
    default:
      return page::EngineItem::Other;
  }
}

bool can_act(WebKitContextMenuItem* item) {
  GAction* action = webkit_context_menu_item_get_gaction(item);
  return action == nullptr || g_action_get_enabled(action);
}

// What one of our items does, found again by the window's serial when
// chosen: the window may have gone while the menu was open.
struct MenuCommand {
  ApplicationState* app;
  std::uint64_t serial;
  page::MenuItem item;
  std::string uri;
};

void command_chosen_cb(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
  const auto* command = static_cast<const MenuCommand*>(data);
  ViewOwner* owner = owner_of(*command->app, command->serial);
  if (owner != nullptr) owner->carry_out_menu_item(command->item, command->uri);
}

void free_command(gpointer data, GClosure* /*closure*/) { delete static_cast<MenuCommand*>(data); }

// Separators only between items: none first, last or twice in a row.
void append_item(WebKitContextMenu* menu, WebKitContextMenuItem* item) {
  bool separator = webkit_context_menu_item_is_separator(item);
  if (separator) {
    guint count = webkit_context_menu_get_n_items(menu);
    if (count == 0 || webkit_context_menu_item_is_separator(
                          webkit_context_menu_get_item_at_position(menu, count - 1))) {
      // An item no menu takes: a new one is floating, and sinking it makes
      // the reference ours to drop.
      glib::adopt_object(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(item)));
      return;
    }
  }
  webkit_context_menu_append(menu, item);
}

void drop_trailing_separator(WebKitContextMenu* menu) {
  guint count = webkit_context_menu_get_n_items(menu);
  if (count == 0) return;
  WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
  if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
}

}  // namespace

gboolean ViewOwner::context_menu_cb(WebKitWebView* /*view*/, WebKitContextMenu* menu,
                                    GdkEvent* /*event*/, WebKitHitTestResult* hit, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  page::MenuTarget target;
  const char* link = webkit_hit_test_result_context_is_link(hit)
                         ? webkit_hit_test_result_get_link_uri(hit)
                         : nullptr;
  const char* image = webkit_hit_test_result_context_is_image(hit)
                          ? webkit_hit_test_result_get_image_uri(hit)
                          : nullptr;
  target.link_uri = link != nullptr ? link : "";
  target.image_uri = image != nullptr ? image : "";
  target.selection = webkit_hit_test_result_context_is_selection(hit);
  target.editable = webkit_hit_test_result_context_is_editable(hit);
  target.service_origin = owner->app_.behaviour.service_origin;
  target.current_uri = owner->committed_uri_ ? std::string_view(*owner->committed_uri_) : "";

  // The engine's items, kept in its order: a guess as it is (its label is
  // the word it puts in), the others again with our label.
  std::vector<glib::ObjectOwner<WebKitContextMenuItem>> engine_items;
  for (GList* link_item = webkit_context_menu_get_items(menu); link_item != nullptr;
       link_item = link_item->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(link_item->data);
    page::EngineItem kind = engine_item_of(item);
    if (!page::keep_engine_item(kind, can_act(item))) continue;
    if (kind == page::EngineItem::SpellingGuess || kind == page::EngineItem::Separator) {
      engine_items.push_back(glib::take_object(item));
    } else {
      std::string label(page::engine_item_label(kind));
      engine_items.push_back(glib::adopt_object(WEBKIT_CONTEXT_MENU_ITEM(
          g_object_ref_sink(webkit_context_menu_item_new_from_stock_action_with_label(
              webkit_context_menu_item_get_stock_action(item), label.c_str())))));
    }
  }
  webkit_context_menu_remove_all(menu);
  for (auto& item : engine_items) append_item(menu, item.get());

  append_item(menu, webkit_context_menu_item_new_separator());
  int number = 0;
  for (page::MenuItem item : page::menu_items(target)) {
    if (item == page::MenuItem::Separator) {
      append_item(menu, webkit_context_menu_item_new_separator());
      continue;
    }
    if (item == page::MenuItem::CopyImage) {
      // Only the engine has the image's pixels.
      std::string label(page::menu_label(item));
      append_item(menu, webkit_context_menu_item_new_from_stock_action_with_label(
                            WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, label.c_str()));
      continue;
    }
    bool about_image =
        item == page::MenuItem::SaveImage || item == page::MenuItem::CopyImageAddress;
    std::string name = "vidrana-menu-" + std::to_string(number++);
    auto action = glib::adopt_object(g_simple_action_new(name.c_str(), nullptr));
    g_signal_connect_data(
        action.get(), "activate", G_CALLBACK(command_chosen_cb),
        new MenuCommand{&owner->app_, owner->serial_, item,
                        std::string(about_image ? target.image_uri : target.link_uri)},
        free_command, GConnectFlags{});
    std::string label(page::menu_label(item));
    append_item(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()),
                                                                label.c_str(), nullptr));
  }
  drop_trailing_separator(menu);
  // Nothing left to offer: no menu at all.
  return webkit_context_menu_get_n_items(menu) == 0;
}

void ViewOwner::carry_out_menu_item(page::MenuItem item, const std::string& uri) {
  switch (item) {
    case page::MenuItem::OpenLink:
      follow_link(uri);
      return;
    case page::MenuItem::OpenLinkInNewWindow:
      open_own_window(uri);
      return;
    case page::MenuItem::OpenLinkInBrowser:
      handout_->hand_out(uri);
      return;
    case page::MenuItem::CopyLinkAddress:
    case page::MenuItem::CopyImageAddress:
      gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(view_), GDK_SELECTION_CLIPBOARD),
                             uri.c_str(), -1);
      return;
    case page::MenuItem::DownloadLink:
    case page::MenuItem::SaveImage:
      // The shared context's download path names, keeps and tells.
      download_for_user(app_, view_, uri);
      return;
    case page::MenuItem::Print:
      print_page();  // as Ctrl+P
      return;
    case page::MenuItem::CopyImage:
    case page::MenuItem::Separator:
      return;
  }
}

// As the user's own click on the link: the same rules decide where it goes.
void ViewOwner::follow_link(const std::string& uri) {
  page::NavigationRequest click;
  click.uri = uri;
  click.service_origin = app_.behaviour.service_origin;
  std::string shown = committed_uri_.value_or("");
  click.current_uri = shown;
  click.link_clicked = true;
  click.user_gesture = true;
  switch (page::decide_navigation(click)) {
    case page::NavigationChoice::Follow:
      webkit_web_view_load_uri(view_, uri.c_str());
      return;
    case page::NavigationChoice::OpenWithDesktop:
      handout_->hand_out(uri);
      return;
    case page::NavigationChoice::AskThenOpen:
      handout_->ask_then_hand_out(uri);
      return;
    case page::NavigationChoice::OpenOwnWindow:
      open_own_window(uri);
      return;
    case page::NavigationChoice::OpenWindow:
    case page::NavigationChoice::Refuse:
      return;
  }
}

}  // namespace shell
