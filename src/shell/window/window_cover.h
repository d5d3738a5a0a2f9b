#pragma once

// Inside the shell only: a window's page hidden to the engine while nothing
// of the window can be seen.

#include <gtk/gtk.h>

#include "glib/source_owner.h"

namespace shell {

// Watches one top-level window and tells its web view's engine the page is
// hidden while the window is minimised or fully covered by the windows above
// it, as it does for a minimised window: the view is unmapped, which stops
// its animation frames and slows its timers. The view is mapped again, and
// drawn afresh, as soon as any part of the window shows.
//
// Covered is what X reports (fully obscured, where no compositor redirects
// windows) or, failing that, what the stacking shows: the windows above, by
// their places and frames. It is worked out again only when X says something
// moved, was stacked, mapped or unmapped; nothing is polled. On other
// displays only minimised counts: GTK 3 tells no more there.
class CoverWatch {
 public:
  CoverWatch(GtkWidget* window, GtkWidget* view);
  ~CoverWatch();
  CoverWatch(const CoverWatch&) = delete;
  CoverWatch& operator=(const CoverWatch&) = delete;

 private:
  static gboolean visibility_cb(GtkWidget*, GdkEventVisibility*, gpointer);
  static gboolean window_state_cb(GtkWidget*, GdkEventWindowState*, gpointer);
  static gboolean configure_cb(GtkWidget*, GdkEventConfigure*, gpointer);
  static void mapped_cb(GtkWidget*, gpointer);
  static GdkFilterReturn x_event_filter(GdkXEvent*, GdkEvent*, gpointer);
  static gboolean recheck_cb(gpointer);
  void recheck_soon();
  void recheck();
  void apply();

  GtkWidget* window_;
  GtkWidget* view_;
  bool on_x11_;
  bool obscured_ = false;       // X: fully obscured
  bool stacked_under_ = false;  // the windows above cover it all
  bool minimised_ = false;
  // The view had the keyboard focus when it was hidden.
  bool keeps_focus_ = false;
  glib::SourceOwner recheck_;
};

}  // namespace shell
