// The keys and mouse buttons that every desktop web client has: back and
// forward, reload, stop, zoom, print, find, full screen, closing the window
// and quitting.

#include "shell/view/command_keys.h"

#include <cstdint>
#include <utility>

#include "shell/documents/view_printing.h"
#include "shell/view/activation.h"
#include "shell/view/kept_zoom.h"
#include "shell/window/find_bar.h"

namespace shell {
namespace {

page::KeyModifiers modifiers_of(guint state) {
  page::KeyModifiers modifiers;
  modifiers.control = (state & GDK_CONTROL_MASK) != 0;
  modifiers.shift = (state & GDK_SHIFT_MASK) != 0;
  modifiers.alt = (state & GDK_MOD1_MASK) != 0;
  return modifiers;
}

}  // namespace

CommandKeys::CommandKeys(WebKitWebView* view, GtkWidget* window, FindBar& find_bar, KeptZoom& zoom,
                         ViewPrinting& printing, Activation& activation, CommandReach reach)
    : view_(view),
      window_(window),
      find_bar_(find_bar),
      zoom_(zoom),
      printing_(printing),
      activation_(activation),
      reach_(std::move(reach)) {
  gtk_widget_add_events(GTK_WIDGET(view_), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(button_pressed_cb), this);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(scrolled_cb), this);
  // Connected on the window, so that they run before the view sees the key.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(key_pressed_cb), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(key_released_cb), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(window_state_cb), this);
}

CommandKeys::~CommandKeys() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

// True when the event was ours to handle.
bool CommandKeys::carry_out(page::ViewCommand command) {
  if (page::asks_before(command, reach_.page_from_form())) {
    reach_.ask_before_reload(command == page::ViewCommand::ReloadBypassingCache);
    return true;
  }
  switch (command) {
    case page::ViewCommand::None:
      return false;
    case page::ViewCommand::Back:
      if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
      return true;
    case page::ViewCommand::Forward:
      if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
      return true;
    case page::ViewCommand::Reload:
      webkit_web_view_reload(view_);
      return true;
    case page::ViewCommand::ReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view_);
      return true;
    case page::ViewCommand::StopLoading:
      // The page also gets Escape: it closes its own dialogs with it.
      if (webkit_web_view_is_loading(view_)) webkit_web_view_stop_loading(view_);
      return false;
    case page::ViewCommand::ZoomIn:
      zoom_.set(page::zoom_in(zoom_.level()));
      return true;
    case page::ViewCommand::ZoomOut:
      zoom_.set(page::zoom_out(zoom_.level()));
      return true;
    case page::ViewCommand::ZoomReset:
      zoom_.set(1.0);
      return true;
    case page::ViewCommand::Print:
      printing_.print_shown();
      return true;
    case page::ViewCommand::SaveCopy:
      reach_.save_copy();
      return true;
    case page::ViewCommand::Find:
      find_bar_.open();
      return true;
    case page::ViewCommand::FindNext:
      find_bar_.find(page::FindRequest::Next);
      return true;
    case page::ViewCommand::FindPrevious:
      find_bar_.find(page::FindRequest::Previous);
      return true;
    case page::ViewCommand::CloseFind:
      find_bar_.close();
      return true;
    case page::ViewCommand::CloseWindow:
      reach_.close_window();
      return true;
    case page::ViewCommand::Quit:
      reach_.quit();
      return true;
    case page::ViewCommand::ToggleFullScreen:
      if (full_screen_) {
        gtk_window_unfullscreen(GTK_WINDOW(window_));
      } else {
        gtk_window_fullscreen(GTK_WINDOW(window_));
      }
      return true;
  }
  return false;
}

// A key the page left alone comes back from the view as a copy, which the
// view waits for. Should the focus have moved meanwhile, the copy is still
// the view's: otherwise it would drop the next key the user types there.
bool CommandKeys::give_echo_to_view(GdkEventKey* event) {
  page::KeyStamp stamp{event->type == GDK_KEY_PRESS, event->time,
                       static_cast<std::uint16_t>(event->hardware_keycode)};
  if (!key_echoes_.is_echo(stamp)) return false;
  if (gtk_widget_has_focus(GTK_WIDGET(view_))) return false;  // on its way there
  gboolean ignored = FALSE;
  g_signal_emit_by_name(view_,
                        event->type == GDK_KEY_PRESS ? "key-press-event" : "key-release-event",
                        event, &ignored);
  return true;
}

gboolean CommandKeys::key_released_cb(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  return static_cast<CommandKeys*>(data)->give_echo_to_view(event);
}

gboolean CommandKeys::key_pressed_cb(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  auto* keys = static_cast<CommandKeys*>(data);
  if (keys->give_echo_to_view(event)) return TRUE;
  page::KeyModifiers modifiers = modifiers_of(event->state);
  if (keys->find_bar_.has_focus()) {
    page::ViewCommand in_bar = page::find_bar_command(event->keyval, modifiers);
    if (in_bar != page::ViewCommand::None) return keys->carry_out(in_bar);
  } else {
    keys->activation_.note_press();
    keys->reach_.key_for_page();
  }
  return keys->carry_out(keys->reach_.shows_document()
                             ? page::document_command_for_key(event->keyval, modifiers)
                             : page::command_for_key(event->keyval, modifiers));
}

// The window manager says whether the window is full screen: F11 toggles
// what is, also after the page's own full-screen request.
gboolean CommandKeys::window_state_cb(GtkWidget* /*window*/, GdkEventWindowState* event,
                                      gpointer data) {
  auto* keys = static_cast<CommandKeys*>(data);
  keys->full_screen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

gboolean CommandKeys::button_pressed_cb(GtkWidget* /*view*/, GdkEventButton* event, gpointer data) {
  auto* keys = static_cast<CommandKeys*>(data);
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  keys->activation_.note_press();
  return keys->carry_out(page::command_for_button(event->button));
}

gboolean CommandKeys::scrolled_cb(GtkWidget* /*view*/, GdkEventScroll* event, gpointer data) {
  auto* keys = static_cast<CommandKeys*>(data);
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  // A touchpad sends many small steps: one zoom step per wheel notch's worth.
  double& pending = keys->scroll_pending_;
  if (event->direction == GDK_SCROLL_UP) pending -= 1;
  if (event->direction == GDK_SCROLL_DOWN) pending += 1;
  if (event->direction == GDK_SCROLL_SMOOTH) pending += event->delta_y;
  if (pending > -1 && pending < 1) return TRUE;
  page::ViewCommand command = pending < 0 ? page::ViewCommand::ZoomIn : page::ViewCommand::ZoomOut;
  pending = 0;
  return keys->carry_out(command);
}

}  // namespace shell
