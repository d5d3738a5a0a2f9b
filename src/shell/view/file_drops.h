#pragma once

// Inside the shell only: files dropped onto the page from another program
// reach the page's drop handlers as files, as in browsers.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "glib/object_owner.h"

namespace shell {

// Embedded at build time from file_drops.js.
extern const std::string_view FILE_DROPS_SCRIPT;

// The engine hands the page a drop of files as a list of addresses with no
// file in it. This part watches the drops onto one view: when one carries
// local files from another program, it reads them at the drop, hands them to
// the top document's script world, and lets the engine's own drop go on,
// which the script then delivers with the files. A drop over the bound is
// refused with a word to the user. Main thread only.
class FileDrops {
 public:
  explicit FileDrops(WebKitWebView* view);
  ~FileDrops();
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

 private:
  static void data_received_cb(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint,
                               guint, gpointer);
  static gboolean drop_cb(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void notice_answered_cb(GtkDialog*, gint, gpointer);
  static void notice_destroyed_cb(GtkWidget*, gpointer);
  // False when the drop must not go on.
  bool hand_over(GdkDragContext* context);
  void tell(std::string_view title, const std::string& detail);

  // Held, so that the handlers can be taken off whatever the order of
  // destruction.
  glib::ObjectOwner<WebKitWebView> view_;
  // The drag whose address list the engine asked for while it moved over
  // the view, and that list.
  glib::ObjectOwner<GdkDragContext> drag_;
  std::string uri_list_;
  // The one notice of a refused drop; a second refusal replaces it.
  GtkWidget* notice_ = nullptr;
};

}  // namespace shell
