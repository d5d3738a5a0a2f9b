#pragma once

// Inside the shell only: find in page, the bar above a view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "glib/object_owner.h"
#include "page/find_matches.h"

namespace shell {

// The body of the function that reads the text up to the selected match
// (find_position.js).
extern const std::string_view FIND_POSITION_SCRIPT;

// A search bar that searches the view's page as the user types, ignoring case
// and wrapping at the end, and names which match the page shows of how many.
// The engine tells how many, not which: after each answer a script of our own
// world reads the text up to the match the page selected, and the position
// is counted from that. Its widget lives in the view's window; the bar lives
// as long as its owner holds it. Main thread only.
class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return bar_; }
  // The keys go to the bar's entry.
  bool has_focus() const;
  void open();
  void close();
  void find(page::FindRequest request);

 private:
  static void changed_cb(GtkSearchEntry*, gpointer);
  static void previous_clicked_cb(GtkButton*, gpointer);
  static void next_clicked_cb(GtkButton*, gpointer);
  static void mode_cb(GObject*, GParamSpec*, gpointer);
  static void found_text_cb(WebKitFindController*, guint, gpointer);
  static void failed_cb(WebKitFindController*, gpointer);
  static void search_from_user_cb(GObject*, GAsyncResult*, gpointer);
  static void position_read_cb(GObject*, GAsyncResult*, gpointer);
  // A script of ours whose answer nobody waits for.
  void run_in_find_world(const char* script);
  // Before the first search of this opening moves the page's selection.
  void keep_field_caret();
  void answered(std::optional<unsigned> found);
  void read_position();
  void show();

  WebKitWebView* view_;  // the owner's; outlives the bar
  WebKitFindController* finder_;
  GtkWidget* bar_;
  GtkWidget* entry_;
  GtkWidget* label_;
  // Cancelled with the bar: the scripts' answers then find nothing to change.
  glib::ObjectOwner<GCancellable> cancellable_;
  // The engine answers find requests in order, each with one signal.
  std::deque<page::FindRequest> pending_;
  page::FindMatches matches_;
  std::string text_;         // the last text searched for
  bool caret_kept_ = false;  // since the bar opened; given back as it closes
  // Only the answer to the latest position read counts.
  std::uint64_t reads_ = 0;
};

}  // namespace shell
