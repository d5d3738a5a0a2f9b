// What happens to the navigations, responses and new windows a page asks
// for: the decisions are src/page's; here they are carried out.

#include "shell/view/navigation.h"

#include <libsoup/soup.h>

#include <string>
#include <string_view>
#include <utility>

#include "page/navigation_decision.h"
#include "page/response_decision.h"
#include "shell/app/application_state.h"
#include "shell/app/window.h"
#include "shell/view/activation.h"
#include "shell/view/desktop_handout.h"
#include "shell/view/frame_links.h"
#include "shell/view/window_closing.h"

namespace shell {
namespace {

std::string disposition_of(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return "";
  char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return "";
  std::string type = disposition != nullptr ? disposition : "";
  g_free(disposition);
  return type;
}

}  // namespace

ViewNavigation::ViewNavigation(ApplicationState& app, WebKitWebView* view,
                               const WebViewWindowOptions& options,
                               const std::optional<std::string>& committed_uri, bool page_opened,
                               Activation& activation, FrameLinks& frame_links,
                               DesktopHandout& handout, NavigationHooks hooks)
    : app_(app),
      view_(view),
      options_(options),
      committed_uri_(committed_uri),
      page_opened_(page_opened),
      activation_(activation),
      frame_links_(frame_links),
      handout_(handout),
      hooks_(std::move(hooks)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy_cb), this);
  g_signal_connect(view_, "create", G_CALLBACK(create_cb), this);
  g_signal_connect(view_, "ready-to-show", G_CALLBACK(ready_to_show_cb), this);
}

ViewNavigation::~ViewNavigation() { g_signal_handlers_disconnect_by_data(view_, this); }

std::optional<std::string> ViewNavigation::top_origin() const {
  return top_origin_of(committed_uri_);
}

// True when the request was ours to carry out (the engine then does nothing).
// A new window passes here twice, as a policy decision and then as the
// request to create it; only the second one spends the user's click.
bool ViewNavigation::carry_out_navigation(WebKitNavigationAction* action, Route route) {
  bool new_window = route != Route::Navigation;
  WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
  const char* requested = webkit_uri_request_get_uri(uri_request);
  std::string uri = requested != nullptr ? requested : "";
  page::NavigationRequest request;
  request.uri = uri;
  request.service_origin = app_.behaviour.service_origin;
  std::string shown = committed_uri_.value_or("");
  request.current_uri = shown;
  request.kind = new_window ? page::NavigationKind::NewWindow : page::NavigationKind::Navigation;
  WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  request.link_clicked = type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // A redirect inherits nothing from the click that started its navigation.
  request.user_gesture = webkit_navigation_action_is_user_gesture(action) &&
                         !webkit_navigation_action_is_redirect(action);
  request.mouse_button = webkit_navigation_action_get_mouse_button(action);
  request.control_held = (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK) != 0;
  request.within_frame =
      route == Route::Navigation && request.link_clicked && frame_links_.take(uri);
  page::NavigationChoice choice = page::decide_navigation(request);
  std::optional<std::string> top = top_origin();
  auto spend_gesture = [&] {
    return activation_.spend(page::ActivationUse::EngineGesture, request.user_gesture, {}, top);
  };
  switch (choice) {
    case page::NavigationChoice::Follow:
      // Should it be the top's, its answer tells whether it may move the
      // window (decide_response).
      if (route == Route::Navigation) {
        bool history =
            type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_RELOAD;
        activation_.note_navigation(uri, asker_of(uri_request), history, request.user_gesture, top);
      }
      return false;
    case page::NavigationChoice::OpenWindow:
      // One window per click, as browsers' pop-up rules have it: the
      // engine's gesture, which is the asking frame's own, or a fresh press
      // where the service's page awaited a fetch before it opened what the
      // user asked for.
      if (route != Route::CreateWindow) return false;
      return !activation_.spend(page::ActivationUse::NewWindow, request.user_gesture,
                                asker_of(uri_request), top);
    case page::NavigationChoice::OpenOwnWindow:
      if (spend_gesture()) hooks_.open_own_window(uri);
      return true;
    case page::NavigationChoice::OpenWithDesktop:
      // Reaching another application takes the user's click, once.
      if (spend_gesture()) handout_.hand_out(uri);
      return true;
    case page::NavigationChoice::AskThenOpen:
      if (spend_gesture()) handout_.ask_then_hand_out(uri);
      return true;
    case page::NavigationChoice::Refuse:
      return true;
  }
  return true;
}

// True when the response is ours to carry out.
bool ViewNavigation::decide_response(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const char* address = webkit_uri_response_get_uri(response);
  std::string disposition = disposition_of(response);
  page::ResponseFacts facts;
  facts.main_frame_main_resource =
      webkit_response_policy_decision_is_main_frame_main_resource(decision);
  facts.mime_type_supported = webkit_response_policy_decision_is_mime_type_supported(decision);
  facts.content_disposition = disposition;
  facts.http_status = webkit_uri_response_get_status_code(response);
  facts.from_service = address != nullptr &&
                       page::web_origin(address) == page::web_origin(app_.behaviour.service_origin);
  const char* mime_type = webkit_uri_response_get_mime_type(response);
  facts.mime_type = mime_type != nullptr ? mime_type : "";
  facts.view_shows_service = committed_uri_ && page::web_origin(*committed_uri_) ==
                                                   page::web_origin(app_.behaviour.service_origin);
  facts.document_view = options_.document;
  // A window the page opened blank, to fill once its document is ready.
  facts.opened_empty = page_opened_ && (!committed_uri_ || *committed_uri_ == "about:blank");
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  std::optional<std::string> asker = asker_of(request);
  facts.user_pressed =
      activation_.allows(page::ActivationUse::FramePress, false, asker, top_origin());
  facts.moves_top_unasked = activation_.refuses_top_answer(request, facts.main_frame_main_resource);
  switch (page::decide_response(facts)) {
    case page::ResponseChoice::Refuse:
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return true;
    case page::ResponseChoice::Show:
      return false;
    case page::ResponseChoice::ShowThenRetry:
      hooks_.gateway_error(address != nullptr ? address : "");
      return false;
    case page::ResponseChoice::ShowBeside: {
      // The press opens this one window.
      (void)activation_.spend(page::ActivationUse::FramePress, false, asker, top_origin());
      std::string uri = address != nullptr ? address : "";
      const char* filename = webkit_uri_response_get_suggested_filename(response);
      std::string title = page::document_title(filename != nullptr ? filename : "", uri);
      if (page::uri_scheme(uri) == "blob") {
        // A document the page made lives in its web process: a related view
        // shows it from there.
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        hooks_.open_made_document(uri, title);
        return true;
      }
      // The answer itself goes to the window: a form's POST is not asked
      // again as a GET, nor a link's document fetched twice.
      hooks_.show_answer_beside(uri, title, facts.mime_type.data());
      webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
      return true;
    }
    case page::ResponseChoice::ShowAsDocument: {
      const char* filename = webkit_uri_response_get_suggested_filename(response);
      hooks_.become_document(filename != nullptr ? filename : "",
                             address != nullptr ? address : "");
      return false;
    }
    case page::ResponseChoice::Download:
      // A download leaves the page as it is.
      webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
      return true;
  }
  return false;
}

gboolean ViewNavigation::decide_policy_cb(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
  auto* navigation = static_cast<ViewNavigation*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return navigation->decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (navigation->app_.ending) {
    // Ending, a page goes nowhere but away: no new windows, nothing handed
    // to the desktop.
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
        std::string_view(uri) == LEFT_PAGE_URI) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  Route route = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? Route::NewWindowPolicy
                                                                      : Route::Navigation;
  if (!navigation->carry_out_navigation(action, route)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A page opens a window on the service: a second window of ours, made by the
// one factory, whose view is related to the opener's. It has its own label
// and so none of the main window's grants.
GtkWidget* ViewNavigation::create_cb(WebKitWebView* /*view*/, WebKitNavigationAction* action,
                                     gpointer data) {
  auto* navigation = static_cast<ViewNavigation*>(data);
  if (navigation->app_.ending) return nullptr;
  if (navigation->carry_out_navigation(action, Route::CreateWindow)) return nullptr;
  return GTK_WIDGET(navigation->hooks_.open_related_window());
}

// May come more than once for one view: the owner builds its one window.
void ViewNavigation::ready_to_show_cb(WebKitWebView* /*view*/, gpointer data) {
  static_cast<ViewNavigation*>(data)->hooks_.show_window();
}

}  // namespace shell
