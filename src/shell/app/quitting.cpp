/*
 * Closes the windows one after another instead of all together. A quit request first settles the
 * downloads in flight through a dialog, then sets `quitting` and asks one window to close. While
 * that flag stands, each window_closed asks the next one, and quit_abandoned breaks the chain by
 * clearing it.
 */
#include "shell/app/quitting.h"

#include <gtk/gtk.h>

#include <string>

#include "base/user_texts.h"
#include "shell/app/application_state.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

constexpr auto DIALOG_FLAGS =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// The first window left to close: the page-opened ones before the main one.
ViewOwner* next_to_close(ApplicationState& app) {
  ViewOwner* main = nullptr;
  for (const WindowEntry& entry : app.windows) {
    if (entry.owner == nullptr || entry.window == nullptr) continue;
    if (entry.secondary) return entry.owner;
    // Remembered, not returned, since a secondary window may follow in the list: with main, A and
    // B listed, A is asked first and main only after both are gone.
    main = entry.owner;
  }
  return main;
}

void close_next(ApplicationState& app) {
  if (ViewOwner* next = next_to_close(app)) next->request_close();
}

void quit_answered_cb(GtkDialog* dialog, gint response, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  app->quit_question = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Dismissing the dialog, with Escape for instance, gives a response other than ACCEPT too and so
  // counts as staying.
  if (response != GTK_RESPONSE_ACCEPT) return;
  abandon_downloads(*app);
  app->quitting = true;
  close_next(*app);
}

void ask_about_downloads(ApplicationState& app, ViewOwner& asking, std::size_t count) {
  std::string question = texts::downloads_in_flight_question(count);
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(asking.window()), DIALOG_FLAGS, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "%s", question.c_str());
  std::string detail = texts::downloads_in_flight_detail(count);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts::WAIT_FOR_DOWNLOADS_BUTTON.data(),
                        GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts::CANCEL_DOWNLOADS_AND_LEAVE_BUTTON.data(),
                        GTK_RESPONSE_ACCEPT);
  // Enter chooses waiting, so a stray key press does not cost the user the downloads.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(dialog), app.configuration->identity.product_name.c_str());
  app.quit_question = dialog;
  g_signal_connect(dialog, "response", G_CALLBACK(quit_answered_cb), &app);
  gtk_widget_show(dialog);
}

}  // namespace

void request_quit(ApplicationState& app, ViewOwner& asking) {
  // Asking again while the question is open raises that dialog instead of stacking a second one.
  if (app.quit_question != nullptr) {
    gtk_window_present(GTK_WINDOW(app.quit_question));
    return;
  }
  if (std::size_t count = app.downloads.in_flight.size(); count > 0) {
    ask_about_downloads(app, asking, count);
    return;
  }
  app.quitting = true;
  close_next(app);
}

void window_closed(ApplicationState& app) {
  if (app.quitting) close_next(app);
}

void quit_abandoned(ApplicationState& app) { app.quitting = false; }

}  // namespace shell
