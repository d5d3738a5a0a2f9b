/*
 * Keeps three separate reasons for hiding the view (fully obscured, stacked under other windows,
 * minimised) and unmaps it while one of them holds. Visibility and state events set their flag and
 * apply it at once. Moves, maps and X stacking events only queue one idle recheck, which reads the
 * stacking anew. All of them end in `apply`, the one place that changes the view and looks after
 * its keyboard focus.
 */
#include "shell/window/window_cover.h"

#include <gdk/gdkx.h>

#include "page/cover_geometry.h"
#include "shell/window/x11_stacking.h"

namespace shell {

CoverWatch::CoverWatch(GtkWidget* window, GtkWidget* view)
    : window_(window), view_(view), on_x11_(GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) {
  gtk_widget_add_events(window_, GDK_VISIBILITY_NOTIFY_MASK | GDK_STRUCTURE_MASK);
  g_signal_connect(window_, "visibility-notify-event", G_CALLBACK(visibility_cb), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(window_state_cb), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(configure_cb), this);
  g_signal_connect(window_, "map", G_CALLBACK(mapped_cb), this);
  if (on_x11_) {
    watch_root_stacking(gtk_widget_get_display(window_));
    // With no window given, the filter sees the X events of all windows GDK receives, as other
    // windows' moves matter here too.
    gdk_window_add_filter(nullptr, x_event_filter, this);
  }
}

CoverWatch::~CoverWatch() {
  if (on_x11_) gdk_window_remove_filter(nullptr, x_event_filter, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

gboolean CoverWatch::visibility_cb(GtkWidget*, GdkEventVisibility* event, gpointer data) {
  auto* self = static_cast<CoverWatch*>(data);
  // A partly covered window counts as seen, so this also clears the flag.
  self->obscured_ = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
  self->apply();
  return FALSE;
}

gboolean CoverWatch::window_state_cb(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<CoverWatch*>(data);
  self->minimised_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  self->apply();
  return FALSE;
}

gboolean CoverWatch::configure_cb(GtkWidget*, GdkEventConfigure*, gpointer data) {
  static_cast<CoverWatch*>(data)->recheck_soon();
  return FALSE;
}

void CoverWatch::mapped_cb(GtkWidget*, gpointer data) {
  static_cast<CoverWatch*>(data)->recheck_soon();
}

GdkFilterReturn CoverWatch::x_event_filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<CoverWatch*>(data);
  if (stacking_may_have_changed(gtk_widget_get_display(self->window_), xevent)) {
    self->recheck_soon();
  }
  return GDK_FILTER_CONTINUE;
}

// Once for a burst of events (a window dragged across ours sends many), and
// before the next redraw, so that a window uncovered is drawn with its page.
void CoverWatch::recheck_soon() {
  if (!on_x11_ || recheck_) return;
  recheck_ = glib::SourceOwner(g_idle_add_full(G_PRIORITY_HIGH_IDLE, recheck_cb, this, nullptr));
}

gboolean CoverWatch::recheck_cb(gpointer data) {
  auto* self = static_cast<CoverWatch*>(data);
  // Returning G_SOURCE_REMOVE ends the source, so the owner must let go of it without removing it;
  // from here on a new recheck can be queued.
  self->recheck_.forget();
  self->recheck();
  return G_SOURCE_REMOVE;
}

void CoverWatch::recheck() {
  GdkWindow* own = gtk_widget_get_window(window_);
  std::optional<StackingAbove> stacking;
  if (own != nullptr && gtk_widget_get_mapped(window_)) stacking = read_stacking_above(own);
  // With no stacking read, as for an unmapped window, this is false and the view is not hidden on
  // this account.
  stacked_under_ =
      stacking && page::fully_covered(stacking->ours, stacking->screen, stacking->above);
  apply();
}

void CoverWatch::apply() {
  bool hidden = obscured_ || stacked_under_ || minimised_;
  // Already as wanted. Going on while hidden would read the focus again after GTK had taken it,
  // and `keeps_focus_` would be lost: minimising a window already covered does just that.
  if (gtk_widget_get_child_visible(view_) == !hidden) return;
  GtkWindow* window = GTK_WINDOW(window_);
  // Unmapped, the view is what the engine takes for a hidden page; GTK then
  // takes the keyboard focus from it, which it gets back when shown.
  if (hidden) keeps_focus_ = gtk_window_get_focus(window) == view_;
  gtk_widget_set_child_visible(view_, !hidden);
  // Only if nothing else in the window took the focus meanwhile.
  if (!hidden && keeps_focus_ && gtk_window_get_focus(window) == nullptr) {
    gtk_widget_grab_focus(view_);
  }
}

}  // namespace shell
