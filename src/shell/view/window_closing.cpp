// Closing a window asks its page first, as browsers do: a page whose
// beforeunload objects gets a "leave this page?" question. A page that does
// not answer cannot keep the window open.

#include "shell/view/window_closing.h"

#include <utility>

#include "base/user_texts.h"
#include "shell/app/application_state.h"
#include "shell/app/quitting.h"

namespace shell {
namespace {

constexpr unsigned CLOSE_BOUND_MS = 3000;
constexpr auto DIALOG_FLAGS =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

}  // namespace

WindowClosing::WindowClosing(WebKitWebView* view, ApplicationState& app, bool page_opened,
                             ClosingReach reach)
    : view_(view), app_(app), page_opened_(page_opened), reach_(std::move(reach)) {
  g_signal_connect(view_, "close", G_CALLBACK(view_close_cb), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(script_dialog_cb), this);
}

WindowClosing::~WindowClosing() {
  g_signal_handlers_disconnect_by_data(view_, this);
  if (window_ != nullptr) g_signal_handlers_disconnect_by_data(window_, this);
  if (leave_dialog_ != nullptr) gtk_widget_destroy(leave_dialog_);
  if (leave_question_ != nullptr) {
    webkit_script_dialog_close(leave_question_);
    webkit_script_dialog_unref(leave_question_);
  }
}

void WindowClosing::watch_window(GtkWidget* window) {
  window_ = window;
  g_signal_connect(window_, "delete-event", G_CALLBACK(delete_event_cb), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(window_destroyed_cb), this);
}

void WindowClosing::request_close() {
  if (leave_dialog_ != nullptr) {
    gtk_window_present(GTK_WINDOW(leave_dialog_));
    return;
  }
  if (!close_bound_) {
    close_bound_ = glib::SourceOwner(g_timeout_add(CLOSE_BOUND_MS, close_bound_cb, this));
  }
  webkit_web_view_try_close(view_);
}

void WindowClosing::close_now() {
  // The main window's page has let it go: the application ends as it ends
  // on every other way, each page left so that what it sends on leaving
  // (a beacon with the user's draft) goes out before the process does.
  if (!page_opened_ && app_.ending_steps != nullptr) {
    app_.ending_steps->begin();
    return;
  }
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);  // the owner goes with it
    return;
  }
  reach_.window_gone();
}

void WindowClosing::close_as_button() {
  if (page_opened_) {
    request_close();
  } else {
    reach_.quit();
  }
}

void WindowClosing::leave_page_unasked() {
  close_bound_.reset();
  if (leave_question_ != nullptr) {
    WebKitScriptDialog* question = std::exchange(leave_question_, nullptr);
    webkit_script_dialog_confirm_set_confirmed(question, TRUE);
    webkit_script_dialog_close(question);
    webkit_script_dialog_unref(question);
    gtk_widget_destroy(std::exchange(leave_dialog_, nullptr));
  }
  // Unmapped, the view is hidden to the page, before it goes.
  if (window_ != nullptr) gtk_widget_hide(window_);
  webkit_web_view_load_uri(view_, LEFT_PAGE_URI);
}

gboolean WindowClosing::delete_event_cb(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer data) {
  static_cast<WindowClosing*>(data)->close_as_button();
  return TRUE;  // the view's "close" destroys the window once the page lets it go
}

void WindowClosing::window_destroyed_cb(GtkWidget* /*window*/, gpointer data) {
  auto* closing = static_cast<WindowClosing*>(data);
  closing->window_ = nullptr;
  closing->reach_.window_gone();
}

void WindowClosing::view_close_cb(WebKitWebView* /*view*/, gpointer data) {
  auto* closing = static_cast<WindowClosing*>(data);
  // Ending, the page leaves in its view, which tells when it has.
  if (closing->app_.ending) return;
  closing->close_now();
}

gboolean WindowClosing::close_bound_cb(gpointer data) {
  auto* closing = static_cast<WindowClosing*>(data);
  closing->close_bound_.forget();
  closing->close_now();
  return G_SOURCE_REMOVE;
}

// The page answered that it would rather stay: the user decides, with no
// bound on that, in a question of ours that says which window asks.
gboolean WindowClosing::script_dialog_cb(WebKitWebView* /*view*/, WebKitScriptDialog* dialog,
                                         gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    return FALSE;  // the engine's own dialog
  }
  auto* closing = static_cast<WindowClosing*>(data);
  closing->close_bound_.reset();
  bool leave = closing->window_ == nullptr || closing->app_.ending;
  if (closing->leave_question_ != nullptr || leave) {
    webkit_script_dialog_confirm_set_confirmed(dialog, leave);
    return TRUE;
  }
  closing->leave_question_ = webkit_script_dialog_ref(dialog);
  GtkWidget* question =
      gtk_message_dialog_new(GTK_WINDOW(closing->window_), DIALOG_FLAGS, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "%s", texts::LEAVE_PAGE_QUESTION.data());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s",
                                           texts::LEAVE_PAGE_DETAIL.data());
  gtk_dialog_add_button(GTK_DIALOG(question), texts::STAY_BUTTON.data(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(question), texts::LEAVE_BUTTON.data(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(question), closing->reach_.title().c_str());
  closing->leave_dialog_ = question;
  g_signal_connect(question, "response", G_CALLBACK(leave_answered_cb), closing);
  gtk_widget_show(question);
  return TRUE;
}

void WindowClosing::leave_answered_cb(GtkDialog* /*dialog*/, gint response, gpointer data) {
  auto* closing = static_cast<WindowClosing*>(data);
  bool leave = response == GTK_RESPONSE_ACCEPT;
  WebKitScriptDialog* question = std::exchange(closing->leave_question_, nullptr);
  webkit_script_dialog_confirm_set_confirmed(question, leave);
  webkit_script_dialog_close(question);
  webkit_script_dialog_unref(question);
  gtk_widget_destroy(std::exchange(closing->leave_dialog_, nullptr));
  // Leaving: the view's "close" follows.
  if (!leave) quit_abandoned(closing->app_);
}

}  // namespace shell
