/*
 * Builds the warning dialog without blocking and returns; the reload happens later, from the
 * dialog's "response" signal. dialog_ is non-null only while a dialog is up, and its "destroy"
 * handler clears it whichever way the dialog ends.
 */
#include "shell/view/resend_question.h"

#include "base/user_texts.h"

namespace shell {

void ResendQuestion::ask(WebKitWebView* view, GtkWindow* parent, const std::string& title,
                         bool bypass_cache) {
  // Returning before the fields below are set keeps the first request's view and cache choice for
  // the answer still awaited.
  if (dialog_ != nullptr) return;
  view_ = view;
  bypass_cache_ = bypass_cache;
  auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  dialog_ = gtk_message_dialog_new(parent, flags, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s",
                                   texts::RESEND_FORM_QUESTION.data());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s",
                                           texts::RESEND_FORM_DETAIL.data());
  gtk_dialog_add_button(GTK_DIALOG(dialog_), texts::CANCEL_BUTTON.data(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog_), texts::RESEND_BUTTON.data(), GTK_RESPONSE_ACCEPT);
  // Enter alone must not send a payment twice.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(dialog_), title.c_str());
  g_signal_connect(dialog_, "response", G_CALLBACK(answered_cb), this);
  // The window may take its question with it.
  g_signal_connect(dialog_, "destroy", G_CALLBACK(destroyed_cb), this);
  gtk_widget_show(dialog_);
}

// Destroying emits "destroy", so destroyed_cb has cleared dialog_ by the return and a second call
// does nothing.
void ResendQuestion::dismiss() {
  if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
}

void ResendQuestion::destroyed_cb(GtkWidget* /*dialog*/, gpointer data) {
  static_cast<ResendQuestion*>(data)->dialog_ = nullptr;
}

void ResendQuestion::answered_cb(GtkDialog* /*dialog*/, gint response, gpointer data) {
  auto* question = static_cast<ResendQuestion*>(data);
  question->dismiss();
  // Escape or the title bar's close button answers GTK_RESPONSE_DELETE_EVENT, which counts as a no
  // like Cancel.
  if (response != GTK_RESPONSE_ACCEPT) return;
  // What the user confirmed: the engine sends the form again.
  if (question->bypass_cache_) {
    webkit_web_view_reload_bypass_cache(question->view_);
  } else {
    webkit_web_view_reload(question->view_);
  }
}

}  // namespace shell
