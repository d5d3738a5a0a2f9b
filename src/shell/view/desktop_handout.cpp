/*
 * Passes an address to the desktop's default application, either at once or after a dialog.
 * ask_then_hand_out opens the dialog without waiting for it and keeps the address in
 * question_uri_; answered_cb later launches it on acceptance and frees the slot. A non-null
 * question_ means a dialog is open, and further requests are dropped until it is answered.
 */
#include "shell/view/desktop_handout.h"

#include <utility>

#include "base/user_texts.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "page/handout_question.h"
#include "page/navigation_decision.h"

namespace shell {
namespace {

constexpr auto DIALOG_FLAGS =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// Gets no pointer to the DesktopHandout, so a launch may finish after that object is gone.
void launched_cb(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  glib::ErrorOwner error;
  // Nothing more to do when no application takes it: the page stays as it was.
  g_app_info_launch_default_for_uri_finish(result, error.out());
}

}  // namespace

DesktopHandout::DesktopHandout(WebKitWebView* view, GtkWidget* const& window,
                               const std::string& title)
    : view_(view), window_(window), title_(title) {}

DesktopHandout::~DesktopHandout() {
  if (question_ != nullptr) gtk_widget_destroy(question_);
}

void DesktopHandout::hand_out(const std::string& uri) {
  auto context = glib::adopt_object(G_APP_LAUNCH_CONTEXT(
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(view_)))));
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, launched_cb,
                                          nullptr);
}

void DesktopHandout::ask_then_hand_out(const std::string& uri) {
  // window_ refers to the owner's own pointer, so a window built after construction is seen here.
  if (question_ != nullptr || window_ == nullptr) return;
  std::string scheme = page::uri_scheme(uri).value_or("");
  auto handler = glib::adopt_object(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
  page::HandoutQuestion text =
      handler ? page::handout_question(uri, g_app_info_get_display_name(handler.get()))
              : page::no_application_notice(uri);
  // The texts go through "%s" because a percent sign in them would otherwise be read as a format
  // directive.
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
  gtk_window_set_title(GTK_WINDOW(dialog), title_.c_str());
  question_ = dialog;
  // A copy, as the answer comes after this call has returned, when the caller's string may be
  // gone.
  question_uri_ = uri;
  g_signal_connect(dialog, "response", G_CALLBACK(answered_cb), this);
  gtk_widget_show(dialog);
}

void DesktopHandout::answered_cb(GtkDialog* /*dialog*/, gint response, gpointer data) {
  auto* handout = static_cast<DesktopHandout*>(data);
  // Closing the dialog without a button gives a different response and counts as a refusal.
  // hand_out gets a reference to question_uri_, so the clearing must come after it.
  if (response == GTK_RESPONSE_ACCEPT) handout->hand_out(handout->question_uri_);
  handout->question_uri_.clear();
  gtk_widget_destroy(std::exchange(handout->question_, nullptr));
}

}  // namespace shell
