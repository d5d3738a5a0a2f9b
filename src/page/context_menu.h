#pragma once

#include <string_view>
#include <vector>

namespace page {

// What the pointer was on when the user asked for the menu.
struct MenuTarget {
  std::string_view link_uri;   // empty: no link
  std::string_view image_uri;  // empty: no image
  bool selection = false;
  bool editable = false;
  std::string_view service_origin;
  // The address of the page the view shows now.
  std::string_view current_uri;
};

// Items of our own, each carried out by the window.
enum class MenuItem {
  OpenLink,             // as a click on the link would
  OpenLinkInNewWindow,  // a second window of ours
  OpenLinkInBrowser,    // the desktop's handler
  CopyLinkAddress,
  DownloadLink,
  CopyImage,  // the engine's own copy of the pixels
  SaveImage,
  CopyImageAddress,
  Print,
  Separator,
};

// Our items for the target, in menu order, with separators between groups
// (never first, last or doubled). The engine's editing and spelling items,
// where kept, come before them.
std::vector<MenuItem> menu_items(const MenuTarget& target);

// The engine's own items as the window sees them; everything it offers that
// is not named here is `Other`.
enum class EngineItem {
  SpellingGuess,
  NoGuessesFound,
  IgnoreSpelling,
  LearnSpelling,
  Cut,
  Copy,
  Paste,
  PasteAsPlainText,
  Delete,
  SelectAll,
  Separator,
  Other,
};

// Only the editing and spelling items that can act now stay (a greyed-out
// "paste" with nothing to paste, or "no guesses", does nothing); links,
// images, media, page navigation, fonts, input methods and the inspector are
// dropped or replaced by ours.
bool keep_engine_item(EngineItem item, bool enabled);

// The user's text for an item (a spelling guess shows its word instead).
std::string_view menu_label(MenuItem item);
std::string_view engine_item_label(EngineItem item);

}  // namespace page
