// What happens to the navigations and new windows that a page asks for: the
// decision is page::decide_navigation's; here it is carried out.

#include <libsoup/soup.h>

#include <string>

#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "page/navigation_decision.h"
#include "shell/page_behaviour_hooks.h"
#include "shell/page_bridge.h"

namespace shell {
namespace {

constexpr int POPUP_WIDTH = 900;
constexpr int POPUP_HEIGHT = 700;
constexpr auto DIALOG_FLAGS =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

void launched_cb(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  glib::ErrorOwner error;
  // Nothing more to do when no application takes it: the page stays as it was.
  g_app_info_launch_default_for_uri_finish(result, error.out());
}

void open_with_desktop(GtkWidget* widget, const std::string& uri) {
  auto context = glib::adopt_object(
      G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gtk_widget_get_display(widget))));
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, launched_cb,
                                          nullptr);
}

struct Question {
  GtkWidget* widget;
  std::string uri;
};

void question_answered_cb(GtkDialog* dialog, gint response, gpointer data) {
  auto* question = static_cast<Question*>(data);
  if (response == GTK_RESPONSE_ACCEPT) open_with_desktop(GTK_WIDGET(dialog), question->uri);
  delete question;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// An address of a kind the page cannot show and that is not a plain message
// link: the user says whether the application it names may have it.
void ask_then_open(WebKitWebView* view, const std::string& uri, const std::string& scheme) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  auto handler = glib::adopt_object(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
  GtkWidget* dialog = nullptr;
  if (!handler) {
    dialog = gtk_message_dialog_new(parent, DIALOG_FLAGS, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                    "No hay ninguna aplicación para abrir enlaces «%s:»",
                                    scheme.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Aceptar", GTK_RESPONSE_CANCEL);
  } else {
    dialog = gtk_message_dialog_new(parent, DIALOG_FLAGS, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                    "¿Abrir el enlace «%s:» con %s?", scheme.c_str(),
                                    g_app_info_get_display_name(handler.get()));
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "La página quiere abrir un enlace en otra aplicación.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancelar", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Abrir", GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  }
  gtk_window_set_title(GTK_WINDOW(dialog), "Vidrana");
  auto* question = new Question{GTK_WIDGET(view), uri};
  g_signal_connect(dialog, "response", G_CALLBACK(question_answered_cb), question);
  gtk_widget_show(dialog);
}

constexpr const char* SHOWN_DATA = "vidrana-shown-uri";

// The address of the document the view shows, taken when its load commits:
// while a navigation is being decided, the view's own URI may already name
// the address it is asked to go to.
std::string current_uri(WebKitWebView* view) {
  auto* shown = static_cast<std::string*>(g_object_get_data(G_OBJECT(view), SHOWN_DATA));
  return shown != nullptr ? *shown : "";
}

void free_shown(gpointer data) { delete static_cast<std::string*>(data); }

void load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  g_object_set_data_full(G_OBJECT(view), SHOWN_DATA, new std::string(uri != nullptr ? uri : ""),
                         free_shown);
}

page::NavigationChoice decide(WebKitWebView* view, WebKitNavigationAction* action,
                              page::NavigationKind kind, const ApplicationState& app,
                              std::string& uri) {
  const char* requested = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  uri = requested != nullptr ? requested : "";
  std::string shown = current_uri(view);
  page::NavigationRequest request;
  request.uri = uri;
  request.service_origin = app.behaviour.service_origin;
  request.current_uri = shown;
  request.kind = kind;
  request.link_clicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  request.user_gesture = webkit_navigation_action_is_user_gesture(action);
  return page::decide_navigation(request);
}

// Carries out a choice that keeps the page where it is. False for the
// choices the engine carries out itself.
bool hand_out(WebKitWebView* view, page::NavigationChoice choice, const std::string& uri) {
  switch (choice) {
    case page::NavigationChoice::OpenWithDesktop:
      open_with_desktop(GTK_WIDGET(view), uri);
      return true;
    case page::NavigationChoice::AskThenOpen:
      ask_then_open(view, uri, page::uri_scheme(uri).value_or(""));
      return true;
    case page::NavigationChoice::Refuse:
      return true;
    case page::NavigationChoice::Follow:
    case page::NavigationChoice::OpenWindow:
      break;
  }
  return false;
}

bool should_download(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return false;
  char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

gboolean decide_policy_cb(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& app = *static_cast<const ApplicationState*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A download leaves the page as it is.
    if (should_download(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                  ? page::NavigationKind::NewWindow
                  : page::NavigationKind::Navigation;
  std::string uri;
  page::NavigationChoice choice = decide(view, action, kind, app, uri);
  if (!hand_out(view, choice, uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

struct Popup {
  ApplicationState* app;
  WebKitWebView* view;
};

void popup_destroyed_cb(GtkWidget* /*window*/, gpointer data) {
  auto* popup = static_cast<Popup*>(data);
  {
    std::lock_guard lock(popup->app->windows_mutex);
    std::erase_if(popup->app->windows,
                  [&](const WindowEntry& entry) { return entry.view == popup->view; });
  }
  delete popup;
}

void popup_ready_cb(WebKitWebView* view, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Vidrana");
  // The size the page asked for with window.open, where it asked for one.
  GdkRectangle requested{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &requested);
  gtk_window_set_default_size(GTK_WINDOW(window),
                              requested.width > 0 ? requested.width : POPUP_WIDTH,
                              requested.height > 0 ? requested.height : POPUP_HEIGHT);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  {
    std::lock_guard lock(app->windows_mutex);
    std::uint64_t serial = app->next_serial++;
    app->windows.push_back(
        WindowEntry{"popup-" + std::to_string(serial), serial, window, view, true});
  }
  auto* popup = new Popup{app, view};
  g_signal_connect(window, "destroy", G_CALLBACK(popup_destroyed_cb), popup);
  attach_window_keys(window, view, *app);
  attach_window_closing(window, view);
  gtk_widget_show_all(window);
}

// A page opens a window on the service: a second window of ours whose view
// is related to the opener's (same session and web process, so that
// window.opener and postMessage work). It has its own label and so none of
// the main window's grants.
GtkWidget* create_cb(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  std::string uri;
  page::NavigationChoice choice = decide(view, action, page::NavigationKind::NewWindow, *app, uri);
  if (hand_out(view, choice, uri) || choice != page::NavigationChoice::OpenWindow) return nullptr;

  auto content_manager = glib::adopt_object(webkit_user_content_manager_new());
  auto* popup = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, "user-content-manager",
                   content_manager.get(), "settings", webkit_web_view_get_settings(view), nullptr));
  install_page_bridge(content_manager.get(), popup, *app);
  attach_navigation(popup, *app);
  attach_load_recovery(popup);
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(popup_ready_cb), app);
  return GTK_WIDGET(popup);
}

}  // namespace

void attach_navigation(WebKitWebView* view, ApplicationState& app) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy_cb), &app);
  g_signal_connect(view, "create", G_CALLBACK(create_cb), &app);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), nullptr);
}

}  // namespace shell
