// Printing: Ctrl+P and the page's window.print() both open GTK's print
// dialog, ours rather than the engine's so that a landscape choice reaches
// the engine in a form it prints. "Print to File" proposes the documents
// folder and the page's title; the printer, paper and orientation last chosen
// come back next time when the session is kept.

#include <gtk/gtkunixprint.h>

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
void keep_settings(const ApplicationState& app, GtkPrintSettings* used, GtkPageSetup* page_setup) {
  std::optional<std::string> path = print_settings_file(app);
  if (!path) return;
  auto kept = glib::adopt_object(gtk_print_settings_new());
  if (gtk_print_settings_get_printer(used) != nullptr) {
    gtk_print_settings_set_printer(kept.get(), gtk_print_settings_get_printer(used));
  }
  gtk_print_settings_set_paper_size(kept.get(), gtk_page_setup_get_paper_size(page_setup));
  gtk_print_settings_set_orientation(kept.get(), gtk_page_setup_get_orientation(page_setup));
  KeyFileOwner file(g_key_file_new());
  gtk_print_settings_to_key_file(kept.get(), file.get(), nullptr);
  glib::ErrorOwner error;
  // Written whole or not at all; a choice that cannot be kept still printed.
  (void)g_key_file_save_to_file(file.get(), path->c_str(), error.out());
}

page::SheetOrientation sheet_orientation(GtkPageOrientation orientation) {
  switch (orientation) {
    case GTK_PAGE_ORIENTATION_LANDSCAPE:
      return page::SheetOrientation::Landscape;
    case GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT:
      return page::SheetOrientation::ReversePortrait;
    case GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE:
      return page::SheetOrientation::ReverseLandscape;
    case GTK_PAGE_ORIENTATION_PORTRAIT:
      break;
  }
  return page::SheetOrientation::Portrait;
}

// The page set-up the engine prints with for the one the user chose: the same
// margins, on the sheet it can print on.
glib::ObjectOwner<GtkPageSetup> page_setup_for_engine(GtkPageSetup* chosen) {
  auto engine = glib::adopt_object(gtk_page_setup_copy(chosen));
  GtkPaperSize* paper = gtk_page_setup_get_paper_size(chosen);
  page::Sheet sheet{gtk_paper_size_get_width(paper, GTK_UNIT_MM),
                    gtk_paper_size_get_height(paper, GTK_UNIT_MM),
                    sheet_orientation(gtk_page_setup_get_orientation(chosen))};
  page::Sheet printed = page::sheet_for_engine(sheet);
  if (printed == sheet) return engine;
  std::string name = std::string(gtk_paper_size_get_name(paper)) + "-turned";
  GtkPaperSize* turned =
      gtk_paper_size_new_custom(name.c_str(), gtk_paper_size_get_display_name(paper),
                                printed.width_mm, printed.height_mm, GTK_UNIT_MM);
  gtk_page_setup_set_paper_size(engine.get(), turned);
  gtk_paper_size_free(turned);
  gtk_page_setup_set_orientation(engine.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  return engine;
}

// What the user chose in the print dialog.
struct PrintChoice {
  glib::ObjectOwner<GtkPrintSettings> settings;
  glib::ObjectOwner<GtkPageSetup> page_setup;
};

// GTK's print dialog, as the engine would show it; the file format offered is
// the one the engine writes. Empty when the user did not print.
std::optional<PrintChoice> ask_how_to_print(GtkWindow* parent, GtkPrintSettings* settings,
                                            GtkPageSetup* page_setup) {
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(
      print_dialog, static_cast<GtkPrintCapabilities>(
                        GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                        GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                        GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                        GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
  gtk_print_unix_dialog_set_settings(print_dialog, settings);
  gtk_print_unix_dialog_set_page_setup(print_dialog, page_setup);
  gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
  std::optional<PrintChoice> choice;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    choice = PrintChoice{glib::adopt_object(gtk_print_unix_dialog_get_settings(print_dialog)),
                         glib::adopt_object(gtk_page_setup_copy(
                             gtk_print_unix_dialog_get_page_setup(print_dialog)))};
  }
  gtk_widget_destroy(dialog);
  return choice;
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
  // Modal: the dialog runs its own loop until it is answered.
  std::optional<PrintChoice> choice =
      ask_how_to_print(GTK_WINDOW(window_), settings.get(), page_setup.get());
  if (!choice) return false;
  keep_settings(app_, choice->settings.get(), choice->page_setup.get());
  webkit_print_operation_set_print_settings(operation, choice->settings.get());
  webkit_print_operation_set_page_setup(operation,
                                        page_setup_for_engine(choice->page_setup.get()).get());

  PrintWait wait;
  gulong finished = 0;
  if (until_printed) {
    finished = g_signal_connect(operation, "finished", G_CALLBACK(print_finished_cb), &wait);
  }
  webkit_print_operation_print(operation);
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
  // The engine keeps no reference of its own while it prints: the operation
  // goes once it is done, which may be before print() returns.
  g_signal_connect(operation.get(), "finished", G_CALLBACK(g_object_unref), nullptr);
  if (print(operation.get(), false)) (void)operation.release();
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
