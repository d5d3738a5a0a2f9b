#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace page {

// Where a request to show another address came from.
enum class NavigationKind {
  Navigation,  // the view itself would go there
  NewWindow,   // target=_blank, window.open
};

struct NavigationRequest {
  std::string_view uri;
  std::string_view service_origin;
  // The address of the page the view shows now (empty before the first load).
  std::string_view current_uri;
  NavigationKind kind = NavigationKind::Navigation;
  bool link_clicked = false;
  bool user_gesture = false;
  // How a link was clicked: button 2 is the middle one.
  unsigned mouse_button = 0;
  bool control_held = false;
  // A link clicked in a frame of the page that loads in that frame: the
  // frame's own business, wherever it goes. A frame's link to the top or to a
  // new window is not one.
  bool within_frame = false;
};

enum class NavigationChoice {
  Follow,           // let the view load it as usual
  OpenWindow,       // a second window of ours, related to its opener
  OpenOwnWindow,    // a second window of ours with no opener: the user asked for it
  OpenWithDesktop,  // the desktop's default handler; the view stays put
  AskThenOpen,      // as OpenWithDesktop, once the user agrees
  Refuse,           // nothing happens
};

NavigationChoice decide_navigation(const NavigationRequest& request);

// The scheme in lower case; nothing when the text has none.
std::optional<std::string> uri_scheme(std::string_view uri);

// "scheme://host[:port]" in lower case, default ports left out; nothing when
// the address is not http or https with a host.
std::optional<std::string> web_origin(std::string_view uri);

// The origin a blob: address belongs to ("blob:https://host/uuid"); nothing
// for any other address.
std::optional<std::string> made_document_origin(std::string_view uri);

}  // namespace page
