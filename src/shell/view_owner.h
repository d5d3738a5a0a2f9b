#pragma once

// Inside the shell only: the one owner of each web view and its window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glib/source_owner.h"
#include "page/context_menu.h"
#include "page/find_matches.h"
#include "page/key_command.h"
#include "page/key_echoes.h"
#include "page/recovery_machine.h"
#include "page/user_activation.h"
#include "shell/window.h"
#include "shell/window_cover.h"

namespace shell {

struct ApplicationState;

// Everything that belongs to one web view: its window, the address its page
// committed, its load recovery, its closing, its zoom and the one question it
// may have open. Every kind of window is made by `open_view_window`, so a
// behaviour attached here reaches them all. The owner lives until its window
// is destroyed (or its view goes without ever having had one) and deletes
// itself then. Main thread only.
class ViewOwner {
 public:
  ViewOwner(const ViewOwner&) = delete;
  ViewOwner& operator=(const ViewOwner&) = delete;

  const std::string& label() const { return label_; }
  std::uint64_t serial() const { return serial_; }
  // A window the page opened: closing it never ends the application.
  bool page_opened() const { return page_opened_; }
  WebKitWebView* view() const { return view_; }
  GtkWidget* window() const { return window_; }
  // The address of the document the view shows, taken when its load commits:
  // while a load is being decided or in progress the view's own URI may
  // already name the next one.
  const std::optional<std::string>& committed_uri() const { return committed_uri_; }

  // Asks the page (its beforeunload) and closes the window once the page lets
  // it go, or when the page does not answer in time.
  void request_close();
  // Closes the window without asking the page.
  void close_now();
  // A pending zoom level is written now rather than after its quiet time.
  void flush_zoom();

  // Whether what the page starts now follows a press of the user's in this
  // view that nothing has used yet; using it up.
  bool take_user_gesture();

  // A second window of ours whose view is related to this one: same session
  // and web process, so that window.opener works. Built by the one factory.
  WebKitWebView* open_related_window();
  // A second window of ours for a page the user asked to see beside this
  // one: a view of its own, with no opener. Built by the one factory.
  void open_own_window(const std::string& uri);
  // One of our context-menu items, chosen (view_context_menu.cpp).
  void carry_out_menu_item(page::MenuItem item, const std::string& uri);

 private:
  WebViewWindowOptions options_for_opened_window() const;
  friend ViewOwner* open_view_window(ApplicationState& app, const WebViewWindowOptions& options,
                                     WebKitWebView* related, bool secondary);
  ViewOwner(ApplicationState& app, const WebViewWindowOptions& options, WebKitWebView* related,
            bool secondary);
  ~ViewOwner();

  void connect_signals();
  void build_window();
  void forget_window();

  // Navigation and new windows (view_navigation.cpp).
  static gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer);
  static GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void ready_to_show_cb(WebKitWebView*, gpointer);
  enum class Route { Navigation, NewWindowPolicy, CreateWindow };
  bool carry_out_navigation(WebKitNavigationAction* action, Route route);
  bool decide_response(WebKitResponsePolicyDecision* decision);
  void hand_to_desktop(const std::string& uri);
  void ask_then_hand_out(const std::string& uri);
  static void question_answered_cb(GtkDialog*, gint, gpointer);

  // Loads, failures and the web process (view_recovery.cpp).
  static void load_changed_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean load_failed_cb(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
  static gboolean tls_failed_cb(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags,
                                gpointer);
  static void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer);
  static void network_changed_cb(GNetworkMonitor*, gboolean, gpointer);
  static gboolean retry_due_cb(gpointer);
  static gboolean crash_reload_due_cb(gpointer);
  void recover(const page::RecoveryEvent& event);

  // Keys, buttons and zoom (view_keys.cpp).
  static gboolean key_pressed_cb(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean key_released_cb(GtkWidget*, GdkEventKey*, gpointer);
  bool give_echo_to_view(GdkEventKey* event);
  static gboolean button_pressed_cb(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean scrolled_cb(GtkWidget*, GdkEventScroll*, gpointer);
  static gboolean zoom_quiet_cb(gpointer);
  void restore_zoom();
  void set_zoom(double level);
  bool carry_out_command(page::ViewCommand command);

  // The context menu (view_context_menu.cpp).
  static gboolean context_menu_cb(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
  void follow_link(const std::string& uri);

  // Printing (view_print.cpp).
  static gboolean print_requested_cb(WebKitWebView*, WebKitPrintOperation*, gpointer);
  bool print(WebKitPrintOperation* operation, bool until_printed);
  void print_page();

  // The find bar (view_find.cpp).
  GtkWidget* build_find_bar();
  void open_find_bar();
  void close_find_bar();
  void find(page::FindRequest request);
  static void find_changed_cb(GtkSearchEntry*, gpointer);
  static void find_previous_clicked_cb(GtkButton*, gpointer);
  static void find_next_clicked_cb(GtkButton*, gpointer);
  static void find_mode_cb(GObject*, GParamSpec*, gpointer);
  static void found_text_cb(WebKitFindController*, guint, gpointer);
  static void find_failed_cb(WebKitFindController*, gpointer);
  void find_answered(std::optional<unsigned> found);

  // Full screen (view_keys.cpp).
  static gboolean window_state_cb(GtkWidget*, GdkEventWindowState*, gpointer);

  // Closing (view_closing.cpp).
  static gboolean delete_event_cb(GtkWidget*, GdkEvent*, gpointer);
  static void window_destroyed_cb(GtkWidget*, gpointer);
  static void view_close_cb(WebKitWebView*, gpointer);
  static gboolean close_bound_cb(gpointer);
  static gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static void leave_answered_cb(GtkDialog*, gint, gpointer);

  ApplicationState& app_;
  WebViewWindowOptions options_;
  std::string label_;
  std::uint64_t serial_;
  bool page_opened_;
  WebKitWebView* view_;  // one strong reference
  GtkWidget* window_ = nullptr;
  gulong network_handler_ = 0;

  std::optional<std::string> committed_uri_;

  page::RecoveryState recovery_;
  // Set while our own failure page is on its way: its commit is ours.
  std::optional<std::string> error_page_uri_;
  glib::SourceOwner retry_;
  glib::SourceOwner crash_reload_;
  // The address the view had when its web process ended.
  std::string crashed_uri_;

  glib::SourceOwner close_bound_;

  double scroll_pending_ = 0;
  std::optional<double> zoom_to_save_;
  glib::SourceOwner zoom_quiet_;

  page::KeyEchoes key_echoes_;
  page::UserActivation activation_;
  gint64 last_input_us_ = 0;
  // The one question this window may have open; further ones are dropped.
  GtkWidget* question_ = nullptr;
  std::string question_uri_;
  // The page's "leave this page?" question, answered by the user.
  WebKitScriptDialog* leave_question_ = nullptr;
  GtkWidget* leave_dialog_ = nullptr;

  // Runs while window.print() waits for its pages to be printed.
  GMainLoop* print_wait_ = nullptr;
  bool* gone_while_printing_ = nullptr;

  GtkWidget* find_bar_ = nullptr;
  GtkWidget* find_entry_ = nullptr;
  GtkWidget* find_label_ = nullptr;
  // The engine answers find requests in order, each with one signal.
  std::deque<page::FindRequest> find_pending_;
  page::FindMatches find_matches_;
  std::string find_text_;  // the last text searched for

  bool full_screen_ = false;

  // The page hidden to the engine while no part of the window shows.
  std::unique_ptr<CoverWatch> cover_watch_;
};

// The one factory of web-view windows. Without `related` it builds a window
// with a view of its own and loads the address the options give; with it, a view
// related to `related` whose window is built, once, when the engine says the
// view is ready to show. A secondary window (every related one is) never
// ends the application and has its own label. Returns the owner, which owns
// itself.
ViewOwner* open_view_window(ApplicationState& app, const WebViewWindowOptions& options,
                            WebKitWebView* related, bool secondary);

// The owner of the view; null for a view of no window of ours.
ViewOwner* owner_of_view(ApplicationState& app, WebKitWebView* view);

}  // namespace shell
