#include "page/navigation_decision.h"

#include <algorithm>
#include <cctype>

namespace page {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

bool is_web(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Schemes whose desktop handler only starts composing something the user then
// confirms there: handing them out needs no question of ours.
bool is_message_scheme(std::string_view scheme) {
  return scheme == "mailto" || scheme == "tel" || scheme == "sms";
}

// Never handed to the desktop: local files, and addresses that carry their
// content or code in themselves. The engine keeps its own rules for the
// latter (it refuses top-level data: and javascript: navigations by pages).
bool is_kept_inside(std::string_view scheme) {
  return scheme == "data" || scheme == "javascript" || scheme == "about" || scheme == "blob";
}

}  // namespace

std::optional<std::string> uri_scheme(std::string_view uri) {
  std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view scheme = uri.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  return lower(scheme);
}

std::optional<std::string> web_origin(std::string_view uri) {
  std::optional<std::string> scheme = uri_scheme(uri);
  if (!scheme || !is_web(*scheme)) return std::nullopt;
  std::string_view rest = uri.substr(scheme->size() + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  std::size_t port_colon = authority.rfind(':');
  std::size_t bracket = authority.rfind(']');
  if (port_colon != std::string_view::npos &&
      (bracket == std::string_view::npos || port_colon > bracket)) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  if (host.empty()) return std::nullopt;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  while (port.size() > 1 && port[0] == '0') port.remove_prefix(1);
  if ((*scheme == "http" && port == "80") || (*scheme == "https" && port == "443")) port = {};
  std::string origin = *scheme + "://" + lower(host);
  if (!port.empty()) origin += ":" + std::string(port);
  return origin;
}

std::optional<std::string> made_document_origin(std::string_view uri) {
  if (uri_scheme(uri) != "blob") return std::nullopt;
  return web_origin(uri.substr(uri.find(':') + 1));
}

NavigationChoice decide_navigation(const NavigationRequest& request) {
  std::optional<std::string> scheme = uri_scheme(request.uri);
  bool new_window = request.kind == NavigationKind::NewWindow;
  if (!scheme) {
    // window.open() with no address: a blank window the opener fills.
    return new_window && request.uri.empty() ? NavigationChoice::OpenWindow
                                             : NavigationChoice::Refuse;
  }
  if (is_message_scheme(*scheme)) return NavigationChoice::OpenWithDesktop;
  if (*scheme == "file") return NavigationChoice::Refuse;
  if (is_kept_inside(*scheme)) {
    if (!new_window) return NavigationChoice::Follow;
    return *scheme == "about" || *scheme == "blob" ? NavigationChoice::OpenWindow
                                                   : NavigationChoice::Refuse;
  }
  if (!is_web(*scheme)) return NavigationChoice::AskThenOpen;

  std::optional<std::string> target = web_origin(request.uri);
  if (!target) return NavigationChoice::Refuse;
  bool service = target == web_origin(request.service_origin);
  // A script's window on another site is a sign-in or payment provider's
  // pop-up, which reports back to its opener: a window of ours. A link
  // opened in a new window is the user's to read on the desktop.
  if (new_window) {
    return service || !request.link_clicked ? NavigationChoice::OpenWindow
                                            : NavigationChoice::OpenWithDesktop;
  }
  // Ctrl+click and the middle button ask for the link beside the page, as in
  // a browser: the service's in a window of ours, any other on the desktop.
  bool beside = request.mouse_button == 2 || request.control_held;
  if (beside && request.link_clicked && request.user_gesture) {
    return service ? NavigationChoice::OpenOwnWindow : NavigationChoice::OpenWithDesktop;
  }
  if (service || request.within_frame) return NavigationChoice::Follow;
  // Redirects, form posts and script navigations carry the service's own
  // flows (a sign-in through an identity provider and back): they stay. So do
  // the links of a foreign page the flow shows, within that page's own site.
  if (!request.link_clicked || !request.user_gesture) return NavigationChoice::Follow;
  if (target == web_origin(request.current_uri)) return NavigationChoice::Follow;
  return NavigationChoice::OpenWithDesktop;
}

}  // namespace page
