// The keys and mouse buttons that every desktop web client has: back and
// forward, reload, stop, zoom. The page zoom is kept across restarts.

#include <optional>
#include <string>

#include "config/data_directory.h"
#include "config/zoom_file.h"
#include "page/key_command.h"
#include "shell/page_behaviour_hooks.h"

namespace shell {
namespace {

// Worked out afresh on each call from XDG_DATA_HOME and the home directory. With no data directory
// there is no path, and the zoom is then neither restored nor saved.
std::optional<std::string> zoom_file(const ApplicationState& app) {
  const char* data_home = g_getenv("XDG_DATA_HOME");
  const char* home = g_get_home_dir();
  std::optional<std::string> directory = config::web_data_directory(
      data_home != nullptr ? std::optional<std::string_view>(data_home) : std::nullopt,
      home != nullptr ? std::optional<std::string_view>(home) : std::nullopt,
      app.configuration->identity.identifier);
  if (!directory) return std::nullopt;
  return *directory + "/" + config::ZOOM_FILE_NAME;
}

void set_zoom(WebKitWebView* view, const ApplicationState& app, double level) {
  webkit_web_view_set_zoom_level(view, level);
  if (std::optional<std::string> path = zoom_file(app)) {
    // A level that cannot be kept still applies to this run.
    (void)config::write_zoom_level(*path, level);
  }
}

// True when the event was ours to handle.
bool carry_out(WebKitWebView* view, const ApplicationState& app, page::ViewCommand command) {
  // The result goes back to GTK as the handler's answer: true ends the event here, false lets it
  // travel on to the page. Back and Forward are consumed even when there is no history to move
  // through.
  switch (command) {
    case page::ViewCommand::None:
      return false;
    case page::ViewCommand::Back:
      if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
      return true;
    case page::ViewCommand::Forward:
      if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
      return true;
    case page::ViewCommand::Reload:
      webkit_web_view_reload(view);
      return true;
    case page::ViewCommand::ReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view);
      return true;
    case page::ViewCommand::StopLoading:
      // The page also gets Escape: it closes its own dialogs with it.
      if (webkit_web_view_is_loading(view)) webkit_web_view_stop_loading(view);
      return false;
    case page::ViewCommand::ZoomIn:
      // The step starts from the view's present level, so it builds on a level restored from the
      // file.
      set_zoom(view, app, page::zoom_in(webkit_web_view_get_zoom_level(view)));
      return true;
    case page::ViewCommand::ZoomOut:
      set_zoom(view, app, page::zoom_out(webkit_web_view_get_zoom_level(view)));
      return true;
    case page::ViewCommand::ZoomReset:
      set_zoom(view, app, 1.0);
      return true;
  }
  return false;
}

// The key handler is connected on the window and receives that as its sender, so the view has to
// travel with the application. The button and scroll handlers get the view itself and need only
// the application.
struct Keys {
  WebKitWebView* view;
  const ApplicationState* app;
};

// Runs when the signal's closure is destroyed, so the Keys live exactly as long as the connection.
void free_keys(gpointer data, GClosure* /*closure*/) { delete static_cast<Keys*>(data); }

gboolean key_pressed_cb(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  auto* keys = static_cast<Keys*>(data);
  page::KeyModifiers modifiers;
  modifiers.control = (event->state & GDK_CONTROL_MASK) != 0;
  modifiers.shift = (event->state & GDK_SHIFT_MASK) != 0;
  modifiers.alt = (event->state & GDK_MOD1_MASK) != 0;
  return carry_out(keys->view, *keys->app, page::command_for_key(event->keyval, modifiers));
}

gboolean button_pressed_cb(GtkWidget* view, GdkEventButton* event, gpointer data) {
  // GDK reports a double click as two ordinary presses plus a GDK_2BUTTON_PRESS; letting that
  // through would carry out the command a third time.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  return carry_out(WEBKIT_WEB_VIEW(view), *static_cast<const ApplicationState*>(data),
                   page::command_for_button(event->button));
}

constexpr const char* SCROLL_DATA = "vidrana-zoom-scroll";

// Adds up Control-scroll movement until it reaches a whole step. Smooth deltas of 0.3 give 0.3,
// 0.6 and 0.9, which are swallowed so that the page does not scroll; the fourth makes 1.2, zooms
// out once and resets the sum to 0, dropping the extra 0.2. A single delta of -2.5 likewise zooms
// in only once.
gboolean scrolled_cb(GtkWidget* view, GdkEventScroll* event, gpointer data) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  // A touchpad sends many small steps: one zoom step per wheel notch's worth.
  auto* pending = static_cast<double*>(g_object_get_data(G_OBJECT(view), SCROLL_DATA));
  if (event->direction == GDK_SCROLL_UP) *pending -= 1;
  if (event->direction == GDK_SCROLL_DOWN) *pending += 1;
  if (event->direction == GDK_SCROLL_SMOOTH) *pending += event->delta_y;
  if (*pending > -1 && *pending < 1) return TRUE;
  page::ViewCommand command = *pending < 0 ? page::ViewCommand::ZoomIn : page::ViewCommand::ZoomOut;
  *pending = 0;
  return carry_out(WEBKIT_WEB_VIEW(view), *static_cast<const ApplicationState*>(data), command);
}

void free_scroll(gpointer data) { delete static_cast<double*>(data); }

}  // namespace

void attach_window_keys(GtkWidget* window, WebKitWebView* view, ApplicationState& app) {
  // Sets the level on the view directly, since set_zoom would write the value just read back to
  // the file.
  if (std::optional<std::string> path = zoom_file(app)) {
    webkit_web_view_set_zoom_level(view, config::read_zoom_level(*path));
  }
  // Connected on the window, so they run before the view sees the key.
  g_signal_connect_data(window, "key-press-event", G_CALLBACK(key_pressed_cb), new Keys{view, &app},
                        free_keys, GConnectFlags{});
  gtk_widget_add_events(GTK_WIDGET(view), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  // Must be in place before the scroll handler can run, as that dereferences it unchecked. The
  // view owns the sum and frees it.
  g_object_set_data_full(G_OBJECT(view), SCROLL_DATA, new double(0), free_scroll);
  g_signal_connect(view, "button-press-event", G_CALLBACK(button_pressed_cb), &app);
  g_signal_connect(view, "scroll-event", G_CALLBACK(scrolled_cb), &app);
}

}  // namespace shell
