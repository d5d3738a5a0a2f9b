#include "shell/view_printing.h"

#include <gtk/gtkunixprint.h>

#include <memory>
#include <utility>
#include <vector>

#include "glib/bytes_owner.h"
#include "glib/error_owner.h"
#include "glib/free_with.h"
#include "page/print_file.h"
#include "page/print_subject.h"
#include "shell/pdf_print.h"
#include "shell/print_settings.h"

namespace shell {
namespace {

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

// GTK's print dialog, as the engine would show it; the file format offered is
// the one the engine writes. Empty when the user did not print.
std::optional<PrintChoice> ask_how_to_print(GtkWindow* parent, const ProposedPrint& proposed) {
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(
      print_dialog, static_cast<GtkPrintCapabilities>(
                        GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                        GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                        GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                        GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
  gtk_print_unix_dialog_set_settings(print_dialog, proposed.settings.get());
  gtk_print_unix_dialog_set_page_setup(print_dialog, proposed.page_setup.get());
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

using MainLoopOwner = std::unique_ptr<GMainLoop, glib::FreeWith<GMainLoop, g_main_loop_unref>>;

struct PrintWait {
  GMainLoop* loop = nullptr;
  bool finished = false;
};

void print_finished_cb(WebKitPrintOperation* /*operation*/, gpointer data) {
  auto* wait = static_cast<PrintWait*>(data);
  wait->finished = true;
  if (wait->loop != nullptr) g_main_loop_quit(wait->loop);
}

// An operation of ours holds itself until the engine is done with it: the
// engine keeps no reference of its own while it prints, and the print may
// outlast the window.
struct HeldOperation {
  glib::ObjectOwner<WebKitPrintOperation> operation;
  gulong handler = 0;
};

void held_finished_cb(WebKitPrintOperation* operation, gpointer data) {
  g_signal_handler_disconnect(operation, static_cast<HeldOperation*>(data)->handler);
}

void free_held(gpointer data, GClosure* /*closure*/) { delete static_cast<HeldOperation*>(data); }

void hold_until_finished(glib::ObjectOwner<WebKitPrintOperation> operation) {
  WebKitPrintOperation* raw = operation.get();
  auto* held = new HeldOperation{std::move(operation)};
  held->handler = g_signal_connect_data(raw, "finished", G_CALLBACK(held_finished_cb), held,
                                        free_held, static_cast<GConnectFlags>(0));
}

}  // namespace

ViewPrinting::ViewPrinting(WebKitWebView* view, const std::optional<std::string>& data_directory)
    : view_(view), data_directory_(data_directory) {
  g_signal_connect(view_, "print", G_CALLBACK(print_requested_cb), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), this);
}

ViewPrinting::~ViewPrinting() {
  g_signal_handlers_disconnect_by_data(view_, this);
  if (fetching_) g_cancellable_cancel(fetching_.get());
  if (gone_ != nullptr) *gone_ = true;
  abandon();
}

GtkWindow* ViewPrinting::window() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  return gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

bool ViewPrinting::shows_document() const {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  if (resource == nullptr) return false;
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  const char* mime = response != nullptr ? webkit_uri_response_get_mime_type(response) : nullptr;
  return mime != nullptr && page::print_subject(mime) == page::PrintSubject::Document;
}

// The dialog of a print under way, and a page waiting for its pages, are let
// go: the print ends as if the user had cancelled it.
void ViewPrinting::abandon() {
  if (printing_for_ != nullptr) {
    std::vector<glib::ObjectOwner<GtkWindow>> open;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
      auto* toplevel = GTK_WINDOW(item->data);
      if (GTK_IS_PRINT_UNIX_DIALOG(toplevel) &&
          gtk_window_get_transient_for(toplevel) == printing_for_) {
        open.push_back(glib::take_object(toplevel));
      }
    }
    g_list_free(toplevels);
    for (const auto& dialog : open)
      gtk_dialog_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_CANCEL);
  }
  if (wait_ != nullptr) g_main_loop_quit(wait_);
}

void ViewPrinting::print_shown() {
  if (printing_for_ != nullptr || fetching_ || window() == nullptr) return;
  if (shows_document()) {
    fetch_document();
    return;
  }
  auto operation = glib::adopt_object(webkit_print_operation_new(view_));
  if (print_page(operation.get(), false)) hold_until_finished(std::move(operation));
}

// `until_printed`: returns only once the pages have been drawn and sent, so
// that a page waiting in window.print() is printed as it set itself up.
// True when the user chose to print.
bool ViewPrinting::print_page(WebKitPrintOperation* operation, bool until_printed) {
  // The title the window knows: one the page sets just before print() has not
  // reached it yet while the page waits.
  ProposedPrint proposed = propose_print(data_directory_, webkit_web_view_get_title(view_));
  bool gone = false;
  gone_ = &gone;
  printing_for_ = window();
  // Modal: the dialog runs its own loop until it is answered.
  std::optional<PrintChoice> choice = ask_how_to_print(printing_for_, proposed);
  if (gone) return false;
  if (!choice) {
    printing_for_ = nullptr;
    gone_ = nullptr;
    return false;
  }
  keep_print_choice(data_directory_, choice->settings.get(), choice->page_setup.get());
  webkit_print_operation_set_print_settings(operation, choice->settings.get());
  webkit_print_operation_set_page_setup(operation,
                                        page_setup_for_engine(choice->page_setup.get()).get());

  PrintWait wait;
  gulong finished = 0;
  if (until_printed) {
    finished = g_signal_connect(operation, "finished", G_CALLBACK(print_finished_cb), &wait);
  }
  webkit_print_operation_print(operation);
  if (until_printed && !wait.finished) {
    // The engine draws the pages while the page still waits in print(). The
    // window may close meanwhile: this part is then gone.
    MainLoopOwner loop(g_main_loop_new(nullptr, FALSE));
    wait.loop = loop.get();
    wait_ = wait.loop;
    g_main_loop_run(wait.loop);
  }
  if (finished != 0) g_signal_handler_disconnect(operation, finished);
  if (gone) return true;
  wait_ = nullptr;
  printing_for_ = nullptr;
  gone_ = nullptr;
  return true;
}

void ViewPrinting::fetch_document() {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  if (resource == nullptr) return;
  fetching_ = glib::adopt_object(g_cancellable_new());
  webkit_web_resource_get_data(resource, fetching_.get(), document_data_cb, this);
}

void ViewPrinting::document_data_cb(GObject* resource, GAsyncResult* result, gpointer data) {
  glib::ErrorOwner error;
  gsize length = 0;
  guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                      &length, error.out());
  glib::BytesOwner pdf(bytes != nullptr ? g_bytes_new_take(bytes, length) : nullptr);
  // Cancelled: the part is gone.
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* printing = static_cast<ViewPrinting*>(data);
  printing->fetching_.reset();
  if (pdf && printing->window() != nullptr) printing->print_document(pdf.get());
}

void ViewPrinting::print_document(GBytes* pdf) {
  ProposedPrint proposed = propose_print(data_directory_, webkit_web_view_get_title(view_));
  bool gone = false;
  gone_ = &gone;
  printing_for_ = window();
  std::optional<PrintChoice> choice = print_pdf(printing_for_, pdf, proposed);
  if (gone) return;
  printing_for_ = nullptr;
  gone_ = nullptr;
  if (choice) keep_print_choice(data_directory_, choice->settings.get(), choice->page_setup.get());
}

// The page's window.print(), and the PDF viewer's print button: the engine
// waits for this handler before it lets the page go on.
gboolean ViewPrinting::print_requested_cb(WebKitWebView* /*view*/, WebKitPrintOperation* operation,
                                          gpointer data) {
  auto* printing = static_cast<ViewPrinting*>(data);
  if (printing->printing_for_ != nullptr || printing->fetching_ || printing->window() == nullptr) {
    return TRUE;
  }
  if (printing->shows_document()) {
    printing->fetch_document();
    return TRUE;
  }
  printing->print_page(operation, true);
  return TRUE;
}

void ViewPrinting::web_process_terminated_cb(WebKitWebView* /*view*/,
                                             WebKitWebProcessTerminationReason /*reason*/,
                                             gpointer data) {
  static_cast<ViewPrinting*>(data)->abandon();
}

}  // namespace shell
