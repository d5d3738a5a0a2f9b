// Closing a window asks its page first, as browsers do: a page whose
// beforeunload objects gets a "leave this page?" question. A page that does
// not answer cannot keep the window open.

#include "base/user_texts.h"
#include "shell/app/application_state.h"
#include "shell/app/quitting.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

constexpr unsigned CLOSE_BOUND_MS = 3000;
constexpr auto DIALOG_FLAGS =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

}  // namespace

void ViewOwner::request_close() {
  if (leave_dialog_ != nullptr) {
    gtk_window_present(GTK_WINDOW(leave_dialog_));
    return;
  }
  if (!close_bound_) {
    close_bound_ = glib::SourceOwner(g_timeout_add(CLOSE_BOUND_MS, close_bound_cb, this));
  }
  webkit_web_view_try_close(view_);
}

void ViewOwner::close_now() {
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);  // the owner goes with it
    return;
  }
  forget_window();
}

void ViewOwner::close_as_button() {
  if (page_opened()) {
    request_close();
  } else {
    request_quit(app_, *this);
  }
}

void ViewOwner::leave_page_unasked() {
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

gboolean ViewOwner::delete_event_cb(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer data) {
  static_cast<ViewOwner*>(data)->close_as_button();
  return TRUE;  // the view's "close" destroys the window once the page lets it go
}

void ViewOwner::window_destroyed_cb(GtkWidget* /*window*/, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  owner->window_ = nullptr;
  owner->forget_window();
}

void ViewOwner::view_close_cb(WebKitWebView* /*view*/, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  // Ending, the page leaves in its view, which tells when it has.
  if (owner->app_.ending) return;
  owner->close_now();
}

gboolean ViewOwner::close_bound_cb(gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  owner->close_bound_.forget();
  owner->close_now();
  return G_SOURCE_REMOVE;
}

// The page answered that it would rather stay: the user decides, with no
// bound on that, in a question of ours that says which window asks.
gboolean ViewOwner::script_dialog_cb(WebKitWebView* /*view*/, WebKitScriptDialog* dialog,
                                     gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    return FALSE;  // the engine's own dialog
  }
  auto* owner = static_cast<ViewOwner*>(data);
  owner->close_bound_.reset();
  bool leave = owner->window_ == nullptr || owner->app_.ending;
  if (owner->leave_question_ != nullptr || leave) {
    webkit_script_dialog_confirm_set_confirmed(dialog, leave);
    return TRUE;
  }
  owner->leave_question_ = webkit_script_dialog_ref(dialog);
  GtkWidget* question =
      gtk_message_dialog_new(GTK_WINDOW(owner->window_), DIALOG_FLAGS, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "%s", texts::LEAVE_PAGE_QUESTION.data());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s",
                                           texts::LEAVE_PAGE_DETAIL.data());
  gtk_dialog_add_button(GTK_DIALOG(question), texts::STAY_BUTTON.data(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(question), texts::LEAVE_BUTTON.data(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(question), owner->options_.title.c_str());
  owner->leave_dialog_ = question;
  g_signal_connect(question, "response", G_CALLBACK(leave_answered_cb), owner);
  gtk_widget_show(question);
  return TRUE;
}

void ViewOwner::leave_answered_cb(GtkDialog* /*dialog*/, gint response, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  bool leave = response == GTK_RESPONSE_ACCEPT;
  WebKitScriptDialog* question = std::exchange(owner->leave_question_, nullptr);
  webkit_script_dialog_confirm_set_confirmed(question, leave);
  webkit_script_dialog_close(question);
  webkit_script_dialog_unref(question);
  gtk_widget_destroy(std::exchange(owner->leave_dialog_, nullptr));
  // Leaving: the view's "close" follows.
  if (!leave) quit_abandoned(owner->app_);
}

}  // namespace shell
