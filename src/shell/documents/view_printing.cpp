#include "shell/documents/view_printing.h"

#include <gtk/gtkunixprint.h>

#include <string>
#include <utility>
#include <vector>

#include "glib/string_owner.h"
#include "page/print_file.h"
#include "page/print_subject.h"
#include "shell/documents/pdf_print.h"
#include "shell/documents/print_settings.h"
#include "shell/documents/resource_data.h"
#include "shell/webkit_owners.h"

namespace shell {
namespace {

constexpr const char* PAGE_PRINT_HANDLER = "vidranaPagePrint";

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

// GtkDialog's "response"; its class is made first, should no dialog have been
// made yet, and stays, as GTK's classes do.
guint dialog_response_signal() {
  static const guint signal = [] {
    (void)g_type_class_ref(GTK_TYPE_DIALOG);
    return g_signal_lookup("response", GTK_TYPE_DIALOG);
  }();
  return signal;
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
  // In the page's own world, where its print() is.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  std::string signal = std::string("script-message-received::") + PAGE_PRINT_HANDLER;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(page_print_told_cb), this);
  webkit_user_content_manager_register_script_message_handler(manager, PAGE_PRINT_HANDLER);
  std::string source(PAGE_PRINT_SCRIPT);
  UserScriptOwner script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

ViewPrinting::~ViewPrinting() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  if (fetching_) g_cancellable_cancel(fetching_.get());
  if (gone_ != nullptr) *gone_ = true;
  abandon();
}

GtkWindow* ViewPrinting::window() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  return gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// Without the PDF library, the engine prints what its viewer shows.
bool ViewPrinting::prints_document_bytes() const {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  if (resource == nullptr) return false;
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  const char* mime = response != nullptr ? webkit_uri_response_get_mime_type(response) : nullptr;
  // The library is loaded for the first document printed, not for pages.
  return mime != nullptr && page::print_subject(mime) == page::PrintSubject::Document &&
         pdf_printing_available();
}

// The dialog of a print under way goes: the print ends as if the user had
// cancelled it, and a page waiting in print() goes on.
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
    for (const auto& dialog : open) {
      gtk_dialog_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_CANCEL);
    }
  }
  // The engine's dialog never came (its web process went first): nothing
  // is printing, and the next print may ask again.
  if (engine_dialog_hook_ != 0) {
    g_signal_remove_emission_hook(dialog_response_signal(), engine_dialog_hook_);
    engine_dialog_hook_ = 0;
    printing_for_ = nullptr;
  }
}

void ViewPrinting::print_shown() {
  if (printing_for_ != nullptr || fetching_ || window() == nullptr) return;
  if (prints_document_bytes()) {
    fetch_document();
    return;
  }
  auto operation = glib::adopt_object(webkit_print_operation_new(view_));
  if (print_page(operation.get())) hold_until_finished(std::move(operation));
}

// True when the user chose to print.
bool ViewPrinting::print_page(WebKitPrintOperation* operation) {
  ProposedPrint proposed = propose_print(data_directory_, webkit_web_view_get_title(view_));
  bool gone = false;
  gone_ = &gone;
  printing_for_ = window();
  // Modal: the dialog runs its own loop until it is answered.
  std::optional<PrintChoice> choice = ask_how_to_print(printing_for_, proposed);
  if (gone) return false;
  printing_for_ = nullptr;
  gone_ = nullptr;
  if (!choice) return false;
  keep_print_choice(data_directory_, choice->settings.get(), choice->page_setup.get());
  webkit_print_operation_set_print_settings(operation, choice->settings.get());
  webkit_print_operation_set_page_setup(operation,
                                        page_setup_for_engine(choice->page_setup.get()).get());
  webkit_print_operation_print(operation);
  return true;
}

// A frame's print(): the engine's own dialog prints the frame that asked,
// which no call of the API can name, and keeps the frame waiting in print()
// until the pages are drawn. It starts from the kept choice and the proposed file; its answer is
// kept and turned for the engine as ours is, the moment the user gives it.
void ViewPrinting::let_engine_print(WebKitPrintOperation* operation) {
  ProposedPrint proposed = propose_print(data_directory_, webkit_web_view_get_title(view_));
  webkit_print_operation_set_print_settings(operation, proposed.settings.get());
  webkit_print_operation_set_page_setup(operation, proposed.page_setup.get());
  printing_for_ = window();
  engine_dialog_hook_ = g_signal_add_emission_hook(dialog_response_signal(), 0,
                                                   engine_dialog_answered_cb, this, nullptr);
}

// Runs before the dialog's own handlers, and so before the engine reads the
// dialog's answer.
gboolean ViewPrinting::engine_dialog_answered_cb(GSignalInvocationHint* /*hint*/, guint /*count*/,
                                                 const GValue* values, gpointer data) {
  auto* printing = static_cast<ViewPrinting*>(data);
  auto* dialog = g_value_get_object(&values[0]);
  if (!GTK_IS_PRINT_UNIX_DIALOG(dialog) ||
      gtk_window_get_transient_for(GTK_WINDOW(dialog)) != printing->printing_for_) {
    return TRUE;  // not the engine's dialog for this view: still waiting
  }
  auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
  if (g_value_get_int(&values[1]) == GTK_RESPONSE_OK) {
    auto settings = glib::adopt_object(gtk_print_unix_dialog_get_settings(print_dialog));
    GtkPageSetup* chosen = gtk_print_unix_dialog_get_page_setup(print_dialog);
    keep_print_choice(printing->data_directory_, settings.get(), chosen);
    gtk_print_unix_dialog_set_page_setup(print_dialog, page_setup_for_engine(chosen).get());
  }
  printing->printing_for_ = nullptr;
  printing->engine_dialog_hook_ = 0;
  return FALSE;  // the hook goes
}

void ViewPrinting::fetch_document() {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  if (resource == nullptr) return;
  fetching_ = glib::adopt_object(g_cancellable_new());
  webkit_web_resource_get_data(resource, fetching_.get(), document_data_cb, this);
}

void ViewPrinting::document_data_cb(GObject* resource, GAsyncResult* result, gpointer data) {
  ResourceData pdf = finish_resource_data(resource, result);
  // Cancelled: the part is gone.
  if (pdf.cancelled) return;
  auto* printing = static_cast<ViewPrinting*>(data);
  printing->fetching_.reset();
  if (pdf.bytes && printing->window() != nullptr) printing->print_document(pdf.bytes.get());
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

// Comes before the print it tells of, and again once the page's print()
// is over, whether or not a print came.
void ViewPrinting::page_print_told_cb(WebKitUserContentManager* /*manager*/,
                                      WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  glib::StringOwner told(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
  static_cast<ViewPrinting*>(data)->page_asks_ = g_strcmp0(told.get(), "asks") == 0;
}

// The page's window.print() (of the page or of one of its frames), and the
// PDF viewer's print button.
gboolean ViewPrinting::print_requested_cb(WebKitWebView* /*view*/, WebKitPrintOperation* operation,
                                          gpointer data) {
  auto* printing = static_cast<ViewPrinting*>(data);
  bool page_asks = std::exchange(printing->page_asks_, false);
  // Handled: the engine shows no dialog of its own.
  if (printing->printing_for_ != nullptr || printing->fetching_ || printing->window() == nullptr) {
    return TRUE;
  }
  if (printing->prints_document_bytes()) {
    printing->fetch_document();
    return TRUE;
  }
  if (!page_asks) {
    printing->let_engine_print(operation);
    return FALSE;
  }
  // The page's print() waits in the frame of ours while the dialog runs and
  // the engine draws the page: the engine draws for a print it was asked
  // for from a page before it lets the page go on.
  if (printing->print_page(operation)) hold_until_finished(glib::take_object(operation));
  return TRUE;
}

void ViewPrinting::web_process_terminated_cb(WebKitWebView* /*view*/,
                                             WebKitWebProcessTerminationReason /*reason*/,
                                             gpointer data) {
  auto* printing = static_cast<ViewPrinting*>(data);
  // The page that asked went with its process, before it could say it is done.
  printing->page_asks_ = false;
  printing->abandon();
}

}  // namespace shell
