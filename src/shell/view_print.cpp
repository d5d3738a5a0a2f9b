// Printing: Ctrl+P and the page's window.print() both open GTK's print
// dialog. "Print to File" proposes the documents folder and the page's title;
// the printer, paper and orientation last chosen come back next time when the
// session is kept.

#include <memory>
#include <optional>
#include <string>

#include "glib/error_owner.h"
#include "glib/free_with.h"
#include "glib/object_owner.h"
#include "glib/string_owner.h"
#include "page/print_file.h"
#include "shell/application_state.h"
#include "shell/view_owner.h"

namespace shell {
namespace {

// GTK's own key-file form of print settings, in the data directory.
constexpr const char* PRINT_SETTINGS_FILE_NAME = "print-settings";

inline void free_key_file(GKeyFile* file) { g_key_file_unref(file); }
using KeyFileOwner = std::unique_ptr<GKeyFile, glib::FreeWith<GKeyFile, free_key_file>>;

std::optional<std::string> print_settings_file(const ApplicationState& app) {
  if (!app.plan.data_directory) return std::nullopt;
  return *app.plan.data_directory + "/" + PRINT_SETTINGS_FILE_NAME;
}

// What the user chose last; empty settings when nothing was kept or the file
// cannot be read.
glib::ObjectOwner<GtkPrintSettings> kept_settings(const ApplicationState& app) {
  if (std::optional<std::string> path = print_settings_file(app)) {
    glib::ErrorOwner error;
    GtkPrintSettings* kept = gtk_print_settings_new_from_file(path->c_str(), error.out());
    if (kept != nullptr) return glib::adopt_object(kept);
  }
  return glib::adopt_object(gtk_print_settings_new());
}

// Only the printer, paper and orientation: not the file last printed to, nor
// copies, page ranges and the like, which belong to one print.
void keep_settings(const ApplicationState& app, WebKitPrintOperation* operation) {
  std::optional<std::string> path = print_settings_file(app);
  if (!path) return;
  GtkPrintSettings* used = webkit_print_operation_get_print_settings(operation);
  GtkPageSetup* page_setup = webkit_print_operation_get_page_setup(operation);
  auto kept = glib::adopt_object(gtk_print_settings_new());
  if (used != nullptr && gtk_print_settings_get_printer(used) != nullptr) {
    gtk_print_settings_set_printer(kept.get(), gtk_print_settings_get_printer(used));
  }
  if (page_setup != nullptr) {
    gtk_print_settings_set_paper_size(kept.get(), gtk_page_setup_get_paper_size(page_setup));
    gtk_print_settings_set_orientation(kept.get(), gtk_page_setup_get_orientation(page_setup));
  }
  KeyFileOwner file(g_key_file_new());
  gtk_print_settings_to_key_file(kept.get(), file.get(), nullptr);
  glib::ErrorOwner error;
  // Written whole or not at all; a choice that cannot be kept still printed.
  (void)g_key_file_save_to_file(file.get(), path->c_str(), error.out());
}

struct PrintWait {
  GMainLoop* loop = nullptr;
  bool finished = false;
};

void print_finished_cb(WebKitPrintOperation* /*operation*/, gpointer data) {
  auto* wait = static_cast<PrintWait*>(data);
  wait->finished = true;
  if (wait->loop != nullptr) g_main_loop_quit(wait->loop);
}

}  // namespace

// `until_printed`: returns only once the pages have been drawn and sent, so
// that a page waiting in window.print() is printed as it set itself up.
// True when the user chose to print.
bool ViewOwner::print(WebKitPrintOperation* operation, bool until_printed) {
  auto settings = kept_settings(app_);
  auto page_setup = glib::adopt_object(gtk_page_setup_new());
  if (GtkPaperSize* paper = gtk_print_settings_get_paper_size(settings.get())) {
    gtk_page_setup_set_paper_size(page_setup.get(), paper);
    gtk_paper_size_free(paper);
  }
  gtk_page_setup_set_orientation(page_setup.get(),
                                 gtk_print_settings_get_orientation(settings.get()));

  // The title the window knows: one the page sets just before print() has not
  // reached it yet while the page waits.
  const char* title = webkit_web_view_get_title(view_);
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  std::optional<std::string> directory = page::print_directory(
      documents != nullptr ? std::optional<std::string_view>(documents) : std::nullopt,
      g_get_home_dir());
  if (directory) {
    std::string name = page::print_file_basename(title != nullptr ? title : "") + ".pdf";
    glib::StringOwner path(g_build_filename(directory->c_str(), name.c_str(), nullptr));
    glib::StringOwner uri(g_filename_to_uri(path.get(), nullptr, nullptr));
    if (uri) {
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    }
  }
  webkit_print_operation_set_print_settings(operation, settings.get());
  webkit_print_operation_set_page_setup(operation, page_setup.get());

  PrintWait wait;
  gulong finished = 0;
  if (until_printed) {
    finished = g_signal_connect(operation, "finished", G_CALLBACK(print_finished_cb), &wait);
  }
  // Modal: the dialog runs its own loop until it is answered.
  WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation, GTK_WINDOW(window_));
  if (response != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    if (finished != 0) g_signal_handler_disconnect(operation, finished);
    return false;
  }
  keep_settings(app_, operation);
  if (!until_printed) return true;
  if (wait.finished) {
    g_signal_handler_disconnect(operation, finished);
    return true;
  }

  // The engine draws the pages while the page still waits in print(). The
  // window may close meanwhile: this owner is then gone.
  bool gone = false;
  wait.loop = g_main_loop_new(nullptr, FALSE);
  print_wait_ = wait.loop;
  gone_while_printing_ = &gone;
  g_main_loop_run(wait.loop);
  g_main_loop_unref(wait.loop);
  g_signal_handler_disconnect(operation, finished);
  if (gone) return true;
  print_wait_ = nullptr;
  gone_while_printing_ = nullptr;
  return true;
}

// Ctrl+P: as the page's own print button, without keeping the page waiting.
void ViewOwner::print_page() {
  if (window_ == nullptr) return;
  auto operation = glib::adopt_object(webkit_print_operation_new(view_));
  if (!print(operation.get(), false)) return;
  // The engine keeps no reference of its own while it prints.
  g_signal_connect(operation.release(), "finished", G_CALLBACK(g_object_unref), nullptr);
}

// The page's window.print(): the engine waits for this handler before it lets
// the page go on.
gboolean ViewOwner::print_requested_cb(WebKitWebView* /*view*/, WebKitPrintOperation* operation,
                                       gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (owner->window_ == nullptr) return TRUE;
  owner->print(operation, true);
  return TRUE;
}

}  // namespace shell
