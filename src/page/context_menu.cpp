/*
 * Decides which entries a context menu shows and under which labels. menu_items builds the list
 * group by group, link first, then image, then Print, and takes the link entries from
 * decide_navigation so that the menu agrees with what a click would do. keep_engine_item and
 * engine_item_label filter and name the engine's items separately. Results depend only on the
 * arguments.
 */
#include "page/context_menu.h"

#include <optional>
#include <string>

#include "base/user_texts.h"
#include "page/navigation_decision.h"

namespace page {
namespace {

// An empty optional equals neither text, so an address without a scheme is not web.
bool is_web(const std::optional<std::string>& scheme) {
  return scheme == "http" || scheme == "https";
}

// Where a click on the link would go, and so what opening it offers.
void add_link_items(const MenuTarget& target, std::vector<MenuItem>& items) {
  bool web = web_origin(target.link_uri).has_value();
  NavigationRequest click;
  click.uri = target.link_uri;
  click.service_origin = target.service_origin;
  click.current_uri = target.current_uri;
  click.link_clicked = true;
  click.user_gesture = true;
  NavigationChoice choice = decide_navigation(click);
  if (web) {
    // The left side has a value here, so a service origin that yields none cannot match by both
    // being empty.
    bool service = web_origin(target.link_uri) == web_origin(target.service_origin);
    // A web link to the service with the choice Follow gives OpenLink, OpenLinkInNewWindow,
    // CopyLinkAddress and DownloadLink; one to another site that is refused keeps only the last
    // two.
    if (choice == NavigationChoice::Follow) items.push_back(MenuItem::OpenLink);
    if (service) {
      items.push_back(MenuItem::OpenLinkInNewWindow);
    } else if (choice != NavigationChoice::Refuse) {
      items.push_back(MenuItem::OpenLinkInBrowser);
    }
  } else if (choice == NavigationChoice::OpenWithDesktop ||
             choice == NavigationChoice::AskThenOpen) {
    // Message links and other applications' schemes: as a click would.
    // Addresses that carry their own content or code only open by the
    // page's own click.
    items.push_back(MenuItem::OpenLink);
  }
  items.push_back(MenuItem::CopyLinkAddress);
  if (web) items.push_back(MenuItem::DownloadLink);
}

void add_image_items(const MenuTarget& target, std::vector<MenuItem>& items) {
  std::optional<std::string> scheme = uri_scheme(target.image_uri);
  items.push_back(MenuItem::CopyImage);
  // A data image can be saved but gets no address entry; other non-web schemes get CopyImage
  // alone.
  if (is_web(scheme) || scheme == "data") items.push_back(MenuItem::SaveImage);
  if (is_web(scheme)) items.push_back(MenuItem::CopyImageAddress);
}

// Adds nothing to an empty list or after another separator, so a menu cannot begin with one or
// show two in a row.
void start_group(std::vector<MenuItem>& items) {
  if (!items.empty() && items.back() != MenuItem::Separator) items.push_back(MenuItem::Separator);
}

}  // namespace

std::vector<MenuItem> menu_items(const MenuTarget& target) {
  std::vector<MenuItem> items;
  if (!target.link_uri.empty()) add_link_items(target, items);
  if (!target.image_uri.empty()) {
    start_group(items);
    add_image_items(target, items);
  }
  // A field's menu is about its text; a selection's about what is selected.
  if (!target.selection && !target.editable) {
    // On a bare page the list is still empty, so Print stands alone without a separator.
    start_group(items);
    items.push_back(MenuItem::Print);
  }
  return items;
}

bool keep_engine_item(EngineItem item, bool enabled) {
  // Tested before enabled, so a separator is kept even when it is reported as disabled.
  if (item == EngineItem::Separator) return true;
  return enabled && item != EngineItem::Other && item != EngineItem::NoGuessesFound;
}

std::string_view menu_label(MenuItem item) {
  switch (item) {
    case MenuItem::OpenLink:
      return texts::MENU_OPEN_LINK;
    case MenuItem::OpenLinkInNewWindow:
      return texts::MENU_OPEN_LINK_IN_NEW_WINDOW;
    case MenuItem::OpenLinkInBrowser:
      return texts::MENU_OPEN_LINK_IN_BROWSER;
    case MenuItem::CopyLinkAddress:
      return texts::MENU_COPY_LINK_ADDRESS;
    case MenuItem::DownloadLink:
      return texts::MENU_DOWNLOAD_LINK;
    case MenuItem::CopyImage:
      return texts::MENU_COPY_IMAGE;
    case MenuItem::SaveImage:
      return texts::MENU_SAVE_IMAGE;
    case MenuItem::CopyImageAddress:
      return texts::MENU_COPY_IMAGE_ADDRESS;
    case MenuItem::Print:
      return texts::MENU_PRINT;
    case MenuItem::Separator:
      return "";
  }
  return "";
}

std::string_view engine_item_label(EngineItem item) {
  switch (item) {
    case EngineItem::IgnoreSpelling:
      return texts::MENU_IGNORE_SPELLING;
    case EngineItem::LearnSpelling:
      return texts::MENU_LEARN_SPELLING;
    case EngineItem::Cut:
      return texts::MENU_CUT;
    case EngineItem::Copy:
      return texts::MENU_COPY;
    case EngineItem::Paste:
      return texts::MENU_PASTE;
    case EngineItem::PasteAsPlainText:
      return texts::MENU_PASTE_AS_PLAIN_TEXT;
    case EngineItem::Delete:
      return texts::MENU_DELETE;
    case EngineItem::SelectAll:
      return texts::MENU_SELECT_ALL;
    // An empty label means we have no text for the item. An enabled SpellingGuess still passes
    // keep_engine_item, so callers must expect an empty label for an item that is kept.
    case EngineItem::SpellingGuess:
    case EngineItem::NoGuessesFound:
    case EngineItem::Separator:
    case EngineItem::Other:
      return "";
  }
  return "";
}

}  // namespace page
