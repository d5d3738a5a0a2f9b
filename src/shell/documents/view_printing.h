#pragma once

// Inside the shell only: printing of one web view, a part its owner holds.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "glib/object_owner.h"

namespace shell {

// Embedded at build time from page_print.js.
extern const std::string_view PAGE_PRINT_SCRIPT;

// Ctrl+P prints the page, and a frame's window.print() that frame, through
// GTK's print dialog, with a landscape choice turned into a form the engine
// prints. A PDF the engine's viewer shows prints from its own bytes. The
// dialog starts from the printer, paper and orientation kept from the last
// print and proposes the documents folder. The top page's window.print()
// waits until its pages are drawn or the print is cancelled, even while
// something of the page is loading. One print at a time: a print asked
// while a dialog is open is dropped. The dialog goes with the window or the
// web process, as if cancelled. Main thread only.
class ViewPrinting {
 public:
  // Connects to the view's "print"; the last choice is kept in
  // `data_directory`, which outlives this part.
  ViewPrinting(WebKitWebView* view, const std::optional<std::string>& data_directory);
  ~ViewPrinting();
  ViewPrinting(const ViewPrinting&) = delete;
  ViewPrinting& operator=(const ViewPrinting&) = delete;

  // Ctrl+P: what the view shows, without keeping the page waiting.
  void print_shown();

 private:
  static gboolean print_requested_cb(WebKitWebView*, WebKitPrintOperation*, gpointer);
  static void page_print_told_cb(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  static void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer);
  static void document_data_cb(GObject*, GAsyncResult*, gpointer);
  GtkWindow* window() const;
  // A document shown, printed from its own bytes.
  bool prints_document_bytes() const;
  void fetch_document();
  bool print_page(WebKitPrintOperation* operation);
  void let_engine_print(WebKitPrintOperation* operation);
  static gboolean engine_dialog_answered_cb(GSignalInvocationHint*, guint, const GValue*, gpointer);
  void print_document(GBytes* pdf);
  void abandon();

  WebKitWebView* view_;
  const std::optional<std::string>& data_directory_;
  // The top page's print() asks through a frame of ours: the next print
  // asked is the page's.
  bool page_asks_ = false;
  // The window the open print dialog belongs to, while one is open.
  GtkWindow* printing_for_ = nullptr;
  // Watches dialogs' answers while the engine's print dialog is open.
  gulong engine_dialog_hook_ = 0;
  // Set when this part goes while its dialog runs a loop of its own further
  // up the stack.
  bool* gone_ = nullptr;
  // The document's bytes on their way.
  glib::ObjectOwner<GCancellable> fetching_;
};

}  // namespace shell
