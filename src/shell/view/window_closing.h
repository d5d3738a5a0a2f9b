#pragma once

// Inside the shell only: closing a view's window, with its page's say.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "glib/source_owner.h"

namespace shell {

struct ApplicationState;

// What a page left without asking is replaced by.
inline constexpr const char* LEFT_PAGE_URI = "about:blank";

// What closing reaches that is the owner's and the application's.
struct ClosingReach {
  // The window's title, which the page's question carries.
  std::function<std::string()> title;
  // The main window's close button quits the application.
  std::function<void()> quit;
  // The window is gone, or there never was one: the owner goes, and this
  // part with it, so nothing of the part is used after telling it.
  std::function<void()> window_gone;
};

// One per view, made with it: a related view may close, or be asked to,
// before it has a window. Closing asks the page (its beforeunload), puts its
// "leave this page?" to the user in a question of ours, and closes once the
// page lets the window go or does not answer in time. The view outlives it.
class WindowClosing {
 public:
  WindowClosing(WebKitWebView* view, ApplicationState& app, bool page_opened, ClosingReach reach);
  ~WindowClosing();
  WindowClosing(const WindowClosing&) = delete;
  WindowClosing& operator=(const WindowClosing&) = delete;

  // The view's window, once it is built; its going is told to the owner.
  void watch_window(GtkWidget* window);

  // As ViewOwner's functions of the same names.
  void request_close();
  void close_now();
  void leave_page_unasked();
  void close_as_button();

 private:
  static gboolean delete_event_cb(GtkWidget*, GdkEvent*, gpointer);
  static void window_destroyed_cb(GtkWidget*, gpointer);
  static void view_close_cb(WebKitWebView*, gpointer);
  static gboolean close_bound_cb(gpointer);
  static gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static void leave_answered_cb(GtkDialog*, gint, gpointer);

  WebKitWebView* view_;
  ApplicationState& app_;
  bool page_opened_;
  ClosingReach reach_;
  GtkWidget* window_ = nullptr;
  glib::SourceOwner close_bound_;
  // The page's "leave this page?" question, answered by the user.
  WebKitScriptDialog* leave_question_ = nullptr;
  GtkWidget* leave_dialog_ = nullptr;
};

}  // namespace shell
