// What happens to the navigations, responses and new windows a page asks
// for: the decisions are src/page's; here they are carried out.

#include <libsoup/soup.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/user_texts.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "page/handout_question.h"
#include "page/navigation_decision.h"
#include "page/response_decision.h"
#include "shell/app/application_state.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

constexpr auto DIALOG_FLAGS =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

void launched_cb(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  glib::ErrorOwner error;
  // Nothing more to do when no application takes it: the page stays as it was.
  g_app_info_launch_default_for_uri_finish(result, error.out());
}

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

bool ViewOwner::take_press_of(const std::optional<std::string>& asker) {
  return activation_->spend(page::ActivationUse::FramePress, false, asker, top_origin());
}

// A window whose opener has yet to fill it shows no web page of its own.
std::optional<std::string> ViewOwner::top_origin() const {
  return committed_uri_ ? page::web_origin(*committed_uri_) : std::nullopt;
}

void ViewOwner::hand_to_desktop(const std::string& uri) {
  auto context = glib::adopt_object(G_APP_LAUNCH_CONTEXT(
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(view_)))));
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, launched_cb,
                                          nullptr);
}

// An address of a kind the page cannot show and that is not a plain message
// link: the user says whether the application it names may have it. One
// question at a time; what the page asks meanwhile is dropped.
void ViewOwner::ask_then_hand_out(const std::string& uri) {
  if (question_ != nullptr || window_ == nullptr) return;
  std::string scheme = page::uri_scheme(uri).value_or("");
  auto handler = glib::adopt_object(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
  page::HandoutQuestion text =
      handler ? page::handout_question(uri, g_app_info_get_display_name(handler.get()))
              : page::no_application_notice(uri);
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), DIALOG_FLAGS,
                                             handler ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_NONE, "%s", text.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.detail.c_str());
  if (!handler) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts::ACCEPT_BUTTON.data(), GTK_RESPONSE_CANCEL);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts::CANCEL_BUTTON.data(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts::OPEN_BUTTON.data(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  }
  gtk_window_set_title(GTK_WINDOW(dialog), options_.title.c_str());
  question_ = dialog;
  question_uri_ = uri;
  g_signal_connect(dialog, "response", G_CALLBACK(question_answered_cb), this);
  gtk_widget_show(dialog);
}

void ViewOwner::question_answered_cb(GtkDialog* /*dialog*/, gint response, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (response == GTK_RESPONSE_ACCEPT) owner->hand_to_desktop(owner->question_uri_);
  owner->question_uri_.clear();
  gtk_widget_destroy(std::exchange(owner->question_, nullptr));
}

// True when the request was ours to carry out (the engine then does nothing).
// A new window passes here twice, as a policy decision and then as the
// request to create it; only the second one spends the user's click.
bool ViewOwner::carry_out_navigation(WebKitNavigationAction* action, Route route) {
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
  request.link_clicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // A redirect inherits nothing from the click that started its navigation.
  request.user_gesture = webkit_navigation_action_is_user_gesture(action) &&
                         !webkit_navigation_action_is_redirect(action);
  request.mouse_button = webkit_navigation_action_get_mouse_button(action);
  request.control_held = (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK) != 0;
  request.within_frame =
      route == Route::Navigation && request.link_clicked && frame_links_->take(uri);
  page::NavigationChoice choice = page::decide_navigation(request);
  std::optional<std::string> top = top_origin();
  auto spend_gesture = [&] {
    return activation_->spend(page::ActivationUse::EngineGesture, request.user_gesture, {}, top);
  };
  switch (choice) {
    case page::NavigationChoice::Follow:
      // Should it be the top's, its answer tells whether it may move the
      // window (decide_response).
      if (route == Route::Navigation) activation_->note_navigation(action, top);
      return false;
    case page::NavigationChoice::OpenWindow:
      // One window per click, as browsers' pop-up rules have it: the
      // engine's gesture, which is the asking frame's own, or a fresh press
      // where the service's page awaited a fetch before it opened what the
      // user asked for.
      if (route != Route::CreateWindow) return false;
      return !activation_->spend(page::ActivationUse::NewWindow, request.user_gesture,
                                 asker_of(uri_request), top);
    case page::NavigationChoice::OpenOwnWindow:
      if (spend_gesture()) open_own_window(uri);
      return true;
    case page::NavigationChoice::OpenWithDesktop:
      // Reaching another application takes the user's click, once.
      if (spend_gesture()) hand_to_desktop(uri);
      return true;
    case page::NavigationChoice::AskThenOpen:
      if (spend_gesture()) ask_then_hand_out(uri);
      return true;
    case page::NavigationChoice::Refuse:
      return true;
  }
  return true;
}

// True when the response is ours to carry out.
bool ViewOwner::decide_response(WebKitResponsePolicyDecision* decision) {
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
      activation_->allows(page::ActivationUse::FramePress, false, asker, top_origin());
  facts.moves_top_unasked =
      activation_->refuses_top_answer(request, facts.main_frame_main_resource);
  switch (page::decide_response(facts)) {
    case page::ResponseChoice::Refuse:
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return true;
    case page::ResponseChoice::Show:
      return false;
    case page::ResponseChoice::ShowThenRetry:
      load_recovery_->gateway_error(address != nullptr ? address : "");
      return false;
    case page::ResponseChoice::ShowBeside: {
      (void)take_press_of(asker);  // the press opens this one window
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      std::string uri = address != nullptr ? address : "";
      const char* filename = webkit_uri_response_get_suggested_filename(response);
      open_document_window(uri, page::document_title(filename != nullptr ? filename : "", uri),
                           page::uri_scheme(uri) == "blob");
      return true;
    }
    case page::ResponseChoice::ShowAsDocument: {
      const char* filename = webkit_uri_response_get_suggested_filename(response);
      become_document(filename != nullptr ? filename : "", address != nullptr ? address : "");
      return false;
    }
    case page::ResponseChoice::Download:
      // A download leaves the page as it is.
      webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
      return true;
  }
  return false;
}

gboolean ViewOwner::decide_policy_cb(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return owner->decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (owner->app_.ending) {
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
  if (!owner->carry_out_navigation(action, route)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A page opens a window on the service: a second window of ours, made by the
// one factory, whose view is related to the opener's. It has its own label
// and so none of the main window's grants.
GtkWidget* ViewOwner::create_cb(WebKitWebView* /*view*/, WebKitNavigationAction* action,
                                gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (owner->app_.ending) return nullptr;
  if (owner->carry_out_navigation(action, Route::CreateWindow)) return nullptr;
  return GTK_WIDGET(owner->open_related_window());
}

// May come more than once for one view: it gets one window all the same.
void ViewOwner::ready_to_show_cb(WebKitWebView* /*view*/, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (owner->window_ != nullptr) return;
  owner->build_window();
  gtk_widget_show_all(owner->window_);
}

}  // namespace shell
