#pragma once

// Inside the shell only: printing of one web view, a part its owner holds.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "glib/object_owner.h"

namespace shell {

// Ctrl+P and the page's window.print() open GTK's print dialog, ours rather
// than the engine's so that a landscape choice reaches the engine in a form
// it prints. A PDF the engine's viewer shows prints from its own bytes. One
// print at a time: a print asked while a dialog is open is dropped. The
// dialog goes with the window or the web process; a page waiting in print()
// is let go then. Main thread only.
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
  static void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer);
  static void document_data_cb(GObject*, GAsyncResult*, gpointer);
  GtkWindow* window() const;
  bool shows_document() const;
  void fetch_document();
  bool print_page(WebKitPrintOperation* operation, bool until_printed);
  void print_document(GBytes* pdf);
  void abandon();

  WebKitWebView* view_;
  const std::optional<std::string>& data_directory_;
  // The window the open dialog belongs to, while one is open or its pages
  // are being drawn.
  GtkWindow* printing_for_ = nullptr;
  // Runs while window.print() waits for its pages to be drawn.
  GMainLoop* wait_ = nullptr;
  // Set when this part goes, or the print is abandoned, while a print runs in
  // a loop of its own further up the stack.
  bool* gone_ = nullptr;
  // The document's bytes on their way.
  glib::ObjectOwner<GCancellable> fetching_;
};

}  // namespace shell
