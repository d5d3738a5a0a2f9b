#pragma once

// Inside the shell only: the one owner of each web view and its window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glib/object_owner.h"
#include "glib/source_owner.h"
#include "page/context_menu.h"
#include "page/user_activation.h"
#include "shell/app/window.h"
#include "shell/documents/document_window.h"
#include "shell/documents/view_printing.h"
#include "shell/downloads/downloads_bar.h"
#include "shell/view/activation.h"
#include "shell/view/command_keys.h"
#include "shell/view/desktop_handout.h"
#include "shell/view/editing_start.h"
#include "shell/view/file_drops.h"
#include "shell/view/frame_links.h"
#include "shell/view/kept_zoom.h"
#include "shell/view/load_recovery.h"
#include "shell/view/navigation.h"
#include "shell/view/resend_question.h"
#include "shell/view/window_closing.h"
#include "shell/window/find_bar.h"
#include "shell/window/site_bar.h"
#include "shell/window/window_cover.h"
#include "shell/window/window_place.h"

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
  // A document window's title; empty in every other window.
  std::string document_title() const { return document_ ? document_->title() : ""; }
  // The main window's downloads bar; null in every other window.
  DownloadsBar* downloads_bar() const { return downloads_bar_.get(); }

  // Asks the page (its beforeunload) and closes the window once the page lets
  // it go, or when the page does not answer in time.
  void request_close() { closing_->request_close(); }
  // Closes the window without asking the page.
  void close_now() { closing_->close_now(); }
  // Hides the window and leaves its page for LEFT_PAGE_URI, answering any
  // "leave this page?" of the page's with yes: the page sees its
  // visibilitychange and pagehide, and nobody is asked. For the end of the
  // application.
  void leave_page_unasked() { closing_->leave_page_unasked(); }
  // As the window's close button: a page-opened window asks its page, the
  // main window closes the application (`request_quit`).
  void close_as_button() { closing_->close_as_button(); }
  // A pending zoom level is written now rather than after its quiet time.
  void flush_zoom() { zoom_->flush(); }

  // Whether what the document `asker` starts now follows a fresh press of
  // the user's in its frame (or below it) that nothing has used yet; using it
  // up. An unknown asker has none.
  bool take_press_of(const std::optional<std::string>& asker);
  // The origin of the view's top document; none while it shows no web page.
  std::optional<std::string> top_origin() const;

  // A second window of ours whose view is related to this one: same session
  // and web process, so that window.opener works. Built by the one factory.
  WebKitWebView* open_related_window();
  // A second window of ours for a page the user asked to see beside this
  // one: a view of its own, with no opener. Built by the one factory.
  void open_own_window(const std::string& uri);
  // A window of ours for a document the page made (blob:), titled `title`:
  // related to this view, whose process holds it.
  void open_made_document(const std::string& uri, const std::string& title);
  // The answer for `uri` the view is about to hand over as a download is
  // shown in a window of ours, titled `title`, once all of it has come.
  void show_answer_beside(const std::string& uri, const std::string& title,
                          const std::string& mime);
  // One of our context-menu items, chosen (view_context_menu.cpp).
  void carry_out_menu_item(page::MenuItem item, const std::string& uri);

 private:
  WebViewWindowOptions options_for_opened_window() const;
  // The same for a page at `uri` beside this one, and for a document there.
  WebViewWindowOptions options_for_page_beside(const std::string& uri) const;
  WebViewWindowOptions options_for_document(const std::string& uri, const std::string& title) const;
  friend ViewOwner* open_view_window(ApplicationState& app, const WebViewWindowOptions& options,
                                     WebKitWebView* related, bool secondary,
                                     DocumentContent content);
  ViewOwner(ApplicationState& app, const WebViewWindowOptions& options, WebKitWebView* related,
            bool secondary);
  ~ViewOwner();

  void connect_signals();
  void build_window();
  void forget_window();

  // A window the page opened shows a document: it is titled and keyed as one.
  void become_document(const std::string& filename, const std::string& uri);

  // The context menu (view_context_menu.cpp).
  static gboolean context_menu_cb(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
  void follow_link(const std::string& uri);

  // The menu's print item, as Ctrl+P.
  void print_page() { printing_.print_shown(); }

  ApplicationState& app_;
  WebViewWindowOptions options_;
  std::string label_;
  std::uint64_t serial_;
  bool page_opened_;
  glib::ObjectOwner<WebKitWebView> view_reference_;  // the one strong reference
  WebKitWebView* view_;                              // the same view, for short
  ViewPrinting printing_;
  GtkWidget* window_ = nullptr;

  std::optional<std::string> committed_uri_;

  // Failed loads, their retries, the reloads after a crash; and whether the
  // page shown came from a form.
  std::unique_ptr<LoadRecovery> load_recovery_;
  ResendQuestion resend_question_;

  std::unique_ptr<WindowClosing> closing_;

  std::unique_ptr<KeptZoom> zoom_;
  // The user's presses, which frame each landed in, and what they permit.
  std::unique_ptr<Activation> activation_;
  // What reaches the desktop's applications, with its one question.
  std::unique_ptr<DesktopHandout> handout_;
  // Where navigations, answers and new windows go.
  std::unique_ptr<ViewNavigation> navigation_;

  // Made with the window, whose widgets it adds to.
  std::unique_ptr<FindBar> find_bar_;
  // Made with the window, whose keys it takes; commands the parts above.
  std::unique_ptr<CommandKeys> command_keys_;

  std::unique_ptr<DownloadsBar> downloads_bar_;
  std::unique_ptr<FileDrops> file_drops_;
  // Which link navigations are a frame's own, and whose page this is.
  std::unique_ptr<FrameLinks> frame_links_;
  // The first focus of something to type in, which turns spelling on.
  std::unique_ptr<EditingStart> editing_start_;
  std::unique_ptr<SiteBar> site_bar_;
  // The page hidden to the engine while no part of the window shows.
  std::unique_ptr<CoverWatch> cover_watch_;
  // What a document window shows, its name and its copy; none in other windows.
  std::unique_ptr<DocumentWindow> document_;
  void make_document_window();
  // Where the main window was left, and where it goes; none in other windows.
  std::unique_ptr<KeptWindowPlace> kept_place_;
};

// The one factory of web-view windows. Without `related` it builds a window
// with a view of its own and loads the address the options give (or shows the
// content given for it); with it, a view
// related to `related` whose window is built, once, when the engine says the
// view is ready to show. A secondary window (every related one is) never
// ends the application and has its own label. Returns the owner, which owns
// itself.
ViewOwner* open_view_window(ApplicationState& app, const WebViewWindowOptions& options,
                            WebKitWebView* related, bool secondary, DocumentContent content = {});

// The owner of the view; null for a view of no window of ours.
ViewOwner* owner_of_view(ApplicationState& app, WebKitWebView* view);

}  // namespace shell
