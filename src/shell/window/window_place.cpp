#include "shell/window/window_place.h"

#include <vector>

namespace shell {
namespace {

// A drag or a resize settles into one write; as long as the zoom's wait.
constexpr unsigned QUIET_MS = 1000;

// States in which the window's rectangle is the window manager's, not the
// user's: the unmaximised rectangle kept stays as it was.
constexpr guint NOT_OWN_RECTANGLE = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                                    GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_TILED |
                                    GDK_WINDOW_STATE_TOP_TILED | GDK_WINDOW_STATE_RIGHT_TILED |
                                    GDK_WINDOW_STATE_BOTTOM_TILED | GDK_WINDOW_STATE_LEFT_TILED;

config::ScreenArea work_area_of(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return config::ScreenArea{area.x, area.y, area.width, area.height};
}

// Where GTK would centre a new window: the monitor under the pointer, else the
// primary one.
GdkMonitor* opening_monitor(GdkDisplay* display) {
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0;
      int y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      if (GdkMonitor* under = gdk_display_get_monitor_at_point(display, x, y)) return under;
    }
  }
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
  return gdk_display_get_monitor(display, 0);
}

}  // namespace

KeptWindowPlace::KeptWindowPlace(GtkWindow* window,
                                 const std::optional<std::string>& data_directory,
                                 const std::optional<LogicalSize>& minimum) {
  if (!data_directory) return;
  window_ = window;
  path_ = *data_directory + "/" + config::WINDOW_PLACE_FILE_NAME;
  restore(minimum ? config::WindowSize{minimum->width, minimum->height} : config::WindowSize{});
  g_signal_connect(window_, "configure-event", G_CALLBACK(configure_cb), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(window_state_cb), this);
  g_signal_connect(window_, "hide", G_CALLBACK(hidden_cb), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(destroyed_cb), this);
}

KeptWindowPlace::~KeptWindowPlace() { stop_following(); }

// Before the window is shown: on the first start it keeps the size and
// centring it was made with.
void KeptWindowPlace::restore(const config::WindowSize& minimum) {
  std::optional<config::WindowPlace> kept = config::read_window_place(path_);
  written_ = kept;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* opening = opening_monitor(display);
  if (!kept || opening == nullptr) return;
  std::vector<config::ScreenArea> work_areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    work_areas.push_back(work_area_of(gdk_display_get_monitor(display, i)));
  }
  config::WindowPlace place =
      config::restored_place(*kept, minimum, work_areas, work_area_of(opening));
  gtk_window_set_position(window_, GTK_WIN_POS_NONE);
  gtk_window_set_default_size(window_, place.width, place.height);
  // Before the window is shown this is the place asked for it, which a
  // window manager honours as the user's own.
  gtk_window_move(window_, place.x, place.y);
  // Shown maximised, and unmaximised into the rectangle asked for above.
  if (place.maximised) gtk_window_maximize(window_);
  place_ = place;
}

// Under a window manager the position is its frame's corner, which is also
// what gtk_window_move places; the size is the inner one, as restored.
void KeptWindowPlace::read_geometry() {
  read_.reset();
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_)) || (state_ & NOT_OWN_RECTANGLE) != 0) return;
  config::WindowPlace place = place_.value_or(config::WindowPlace{});
  gtk_window_get_position(window_, &place.x, &place.y);
  gtk_window_get_size(window_, &place.width, &place.height);
  place_ = place;
}

gboolean KeptWindowPlace::read_cb(gpointer data) {
  auto* self = static_cast<KeptWindowPlace*>(data);
  self->read_.forget();
  self->read_geometry();
  return G_SOURCE_REMOVE;
}

// Below the toolkit's own events, so that the window manager's word on the
// state that came with a move is heard first.
void KeptWindowPlace::changed() {
  if (!read_) read_ = glib::SourceOwner(g_idle_add(read_cb, this));
  quiet_ = glib::SourceOwner(g_timeout_add(QUIET_MS, quiet_cb, this));
}

gboolean KeptWindowPlace::configure_cb(GtkWidget*, GdkEventConfigure*, gpointer data) {
  static_cast<KeptWindowPlace*>(data)->changed();
  return FALSE;
}

gboolean KeptWindowPlace::window_state_cb(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<KeptWindowPlace*>(data);
  // Hidden or not yet shown, the window manager has let go of it: what it
  // last said stands.
  if ((event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) != 0) return FALSE;
  self->state_ = event->new_window_state;
  self->changed();
  return FALSE;
}

gboolean KeptWindowPlace::quiet_cb(gpointer data) {
  auto* self = static_cast<KeptWindowPlace*>(data);
  self->quiet_.forget();
  self->settle();
  return G_SOURCE_REMOVE;
}

// Writes the place, once, if the file says otherwise. A place that cannot
// be written is tried again with the next change.
void KeptWindowPlace::settle() {
  quiet_.reset();
  if (read_) read_geometry();
  if (!place_) return;  // no unmaximised rectangle seen yet
  if ((state_ & GDK_WINDOW_STATE_FULLSCREEN) == 0) {
    place_->maximised = (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  }
  if (place_ == written_) return;
  if (config::write_window_place(path_, *place_)) written_ = place_;
}

void KeptWindowPlace::hidden_cb(GtkWidget*, gpointer data) {
  static_cast<KeptWindowPlace*>(data)->settle();
}

void KeptWindowPlace::destroyed_cb(GtkWidget*, gpointer data) {
  static_cast<KeptWindowPlace*>(data)->stop_following();
}

void KeptWindowPlace::stop_following() {
  if (window_ == nullptr) return;
  settle();
  g_signal_handlers_disconnect_by_data(window_, this);
  window_ = nullptr;
}

}  // namespace shell
