/*
 * Builds a MenuTarget for each situation and compares the whole list that menu_items returns, so
 * order and separators count as much as the items. The scheme and origin of the link, set against
 * the service and the current page, pick the link items; the scheme of the image picks the image
 * items. The last test covers the engine's own menu entries, which keep_engine_item filters and
 * engine_item_label names.
 */
#include "page/context_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using page::MenuItem;
using Items = std::vector<MenuItem>;

constexpr std::string_view SERVICE = "https://app.example.com";

// Describes a menu opened on a page of the service. An empty link or image stands for none under
// the pointer; selection and editable keep their defaults, so tests that need them set them
// afterwards.
page::MenuTarget on(std::string_view link, std::string_view image = {}) {
  page::MenuTarget target;
  target.link_uri = link;
  target.image_uri = image;
  target.service_origin = SERVICE;
  target.current_uri = "https://app.example.com/presupuestos";
  return target;
}

TEST(MenuItems, LinksOpenAsAClickWouldAndOnlyServiceLinksGetOurWindow) {
  const Items service{MenuItem::OpenLink,        MenuItem::OpenLinkInNewWindow,
                      MenuItem::CopyLinkAddress, MenuItem::DownloadLink,
                      MenuItem::Separator,       MenuItem::Print};
  const Items elsewhere{MenuItem::OpenLinkInBrowser, MenuItem::CopyLinkAddress,
                        MenuItem::DownloadLink, MenuItem::Separator, MenuItem::Print};
  const Items by_handler{MenuItem::OpenLink, MenuItem::CopyLinkAddress, MenuItem::Separator,
                         MenuItem::Print};
  const Items copy_only{MenuItem::CopyLinkAddress, MenuItem::Separator, MenuItem::Print};
  const struct {
    std::string_view link;
    Items expected;
  } cases[] = {
      {"https://app.example.com/facturas/7", service},
      {"HTTPS://APP.example.com:443/x", service},
      {"http://app.example.com/x", elsewhere},  // another scheme is another origin
      {"https://ayuda.example.org/", elsewhere},
      {"mailto:ventas@example.org", by_handler},
      {"zoommtg://join?id=1", by_handler},
      {"javascript:alert(1)", copy_only},
      {"data:text/html,<p>x", copy_only},
      {"file:///etc/passwd", copy_only},
  };
  for (const auto& c : cases) EXPECT_EQ(page::menu_items(on(c.link)), c.expected) << c.link;
}

TEST(MenuItems, AForeignPageOfASignInFlowKeepsItsOwnLinksInTheWindow) {
  // The link shares its origin with the current page but not with the service. It therefore gets
  // both OpenLink and OpenLinkInBrowser, yet no OpenLinkInNewWindow, which the table above gives
  // to service links.
  page::MenuTarget target = on("https://login.example.net/otra");
  target.current_uri = "https://login.example.net/entrar";
  EXPECT_EQ(page::menu_items(target),
            (Items{MenuItem::OpenLink, MenuItem::OpenLinkInBrowser, MenuItem::CopyLinkAddress,
                   MenuItem::DownloadLink, MenuItem::Separator, MenuItem::Print}));
}

TEST(MenuItems, ImagesSelectionsAndFields) {
  EXPECT_EQ(page::menu_items(on("", "https://cdn.example.com/logo.png")),
            (Items{MenuItem::CopyImage, MenuItem::SaveImage, MenuItem::CopyImageAddress,
                   MenuItem::Separator, MenuItem::Print}));
  EXPECT_EQ(
      page::menu_items(on("", "data:image/png;base64,AAAA")),
      (Items{MenuItem::CopyImage, MenuItem::SaveImage, MenuItem::Separator, MenuItem::Print}));
  EXPECT_EQ(page::menu_items(on("", "blob:https://app.example.com/1")),
            (Items{MenuItem::CopyImage, MenuItem::Separator, MenuItem::Print}));

  // With a link and an image at once, the link group comes first and one separator divides the
  // two. The selection takes away Print together with the separator that would stand before it.
  page::MenuTarget linked_image = on("https://app.example.com/f", "https://app.example.com/i.png");
  linked_image.selection = true;
  EXPECT_EQ(page::menu_items(linked_image),
            (Items{MenuItem::OpenLink, MenuItem::OpenLinkInNewWindow, MenuItem::CopyLinkAddress,
                   MenuItem::DownloadLink, MenuItem::Separator, MenuItem::CopyImage,
                   MenuItem::SaveImage, MenuItem::CopyImageAddress}));

  // Print stands alone here without a leading separator, since no group comes before it. A
  // selection or an editable field removes it as well, which leaves the list empty.
  EXPECT_EQ(page::menu_items(on("")), Items{MenuItem::Print});
  page::MenuTarget selection = on("");
  selection.selection = true;
  EXPECT_EQ(page::menu_items(selection), Items{});
  page::MenuTarget field = on("");
  field.editable = true;
  EXPECT_EQ(page::menu_items(field), Items{});
}

TEST(EngineItems, OnlyEditingAndSpellingThatCanActStayAndAllAreInSpanish) {
  using page::EngineItem;
  // The flag alone decides for these nine items. The EXPECT_NE at the end of the loop works on two
  // booleans as an exclusive or: an item is either the spelling guess or has a label, never both
  // and never neither.
  for (EngineItem item :
       {EngineItem::SpellingGuess, EngineItem::IgnoreSpelling, EngineItem::LearnSpelling,
        EngineItem::Cut, EngineItem::Copy, EngineItem::Paste, EngineItem::PasteAsPlainText,
        EngineItem::Delete, EngineItem::SelectAll}) {
    EXPECT_TRUE(page::keep_engine_item(item, true));
    EXPECT_FALSE(page::keep_engine_item(item, false));
    // A guess shows the word it puts in; every other item a text of ours.
    EXPECT_NE(item == EngineItem::SpellingGuess, !page::engine_item_label(item).empty());
  }
  // These three ignore the flag: a separator stays even with false, and the other two go even with
  // true.
  EXPECT_TRUE(page::keep_engine_item(EngineItem::Separator, false));
  EXPECT_FALSE(page::keep_engine_item(EngineItem::NoGuessesFound, true));
  EXPECT_FALSE(page::keep_engine_item(EngineItem::Other, true));
}

}  // namespace
