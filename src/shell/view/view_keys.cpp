// The keys and mouse buttons that every desktop web client has: back and
// forward, reload, stop, zoom, print, find, full screen, closing the window
// and quitting. The page zoom is
// kept across restarts when the session is.

#include <cstdint>
#include <optional>
#include <string>

#include "config/zoom_file.h"
#include "glib/object_owner.h"
#include "shell/app/application_state.h"
#include "shell/app/quitting.h"
#include "shell/app/web_context.h"
#include "shell/downloads/downloads.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

// A wheel spin or a held key is one change to keep, not one per step.
constexpr unsigned ZOOM_QUIET_MS = 1000;

std::optional<std::string> zoom_file(const ApplicationState& app) {
  if (!app.plan.data_directory) return std::nullopt;
  return *app.plan.data_directory + "/" + config::ZOOM_FILE_NAME;
}

page::KeyModifiers modifiers_of(guint state) {
  page::KeyModifiers modifiers;
  modifiers.control = (state & GDK_CONTROL_MASK) != 0;
  modifiers.shift = (state & GDK_SHIFT_MASK) != 0;
  modifiers.alt = (state & GDK_MOD1_MASK) != 0;
  return modifiers;
}

}  // namespace

void ViewOwner::restore_zoom() {
  if (std::optional<std::string> path = zoom_file(app_)) {
    webkit_web_view_set_zoom_level(view_, config::read_zoom_level(*path));
  }
}

void ViewOwner::set_zoom(double level) {
  webkit_web_view_set_zoom_level(view_, level);
  if (!zoom_file(app_)) return;
  zoom_to_save_ = level;
  zoom_quiet_ = glib::SourceOwner(g_timeout_add(ZOOM_QUIET_MS, zoom_quiet_cb, this));
}

gboolean ViewOwner::zoom_quiet_cb(gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  owner->zoom_quiet_.forget();
  owner->flush_zoom();
  return G_SOURCE_REMOVE;
}

void ViewOwner::flush_zoom() {
  zoom_quiet_.reset();
  std::optional<double> level = std::exchange(zoom_to_save_, std::nullopt);
  std::optional<std::string> path = zoom_file(app_);
  // A level that cannot be kept still applies to this run.
  if (level && path) (void)config::write_zoom_level(*path, *level);
}

// True when the event was ours to handle.
bool ViewOwner::carry_out_command(page::ViewCommand command) {
  if (page::asks_before(command, recovery_.page_from_form)) {
    if (window_ != nullptr) {
      resend_question_.ask(view_, GTK_WINDOW(window_), options_.title,
                           command == page::ViewCommand::ReloadBypassingCache);
    }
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
      set_zoom(page::zoom_in(webkit_web_view_get_zoom_level(view_)));
      return true;
    case page::ViewCommand::ZoomOut:
      set_zoom(page::zoom_out(webkit_web_view_get_zoom_level(view_)));
      return true;
    case page::ViewCommand::ZoomReset:
      set_zoom(1.0);
      return true;
    case page::ViewCommand::Print:
      print_page();
      return true;
    case page::ViewCommand::SaveCopy:
      // The bytes shown, not the address asked again.
      if (document_) document_->save_copy();
      return true;
    case page::ViewCommand::Find:
      find_bar_->open();
      return true;
    case page::ViewCommand::FindNext:
      find_bar_->find(page::FindRequest::Next);
      return true;
    case page::ViewCommand::FindPrevious:
      find_bar_->find(page::FindRequest::Previous);
      return true;
    case page::ViewCommand::CloseFind:
      find_bar_->close();
      return true;
    case page::ViewCommand::CloseWindow:
      close_as_button();
      return true;
    case page::ViewCommand::Quit:
      request_quit(app_, *this);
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
bool ViewOwner::give_echo_to_view(GdkEventKey* event) {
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

gboolean ViewOwner::key_released_cb(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  return static_cast<ViewOwner*>(data)->give_echo_to_view(event);
}

gboolean ViewOwner::key_pressed_cb(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (owner->give_echo_to_view(event)) return TRUE;
  page::KeyModifiers modifiers = modifiers_of(event->state);
  if (owner->find_bar_->has_focus()) {
    page::ViewCommand in_bar = page::find_bar_command(event->keyval, modifiers);
    if (in_bar != page::ViewCommand::None) return owner->carry_out_command(in_bar);
  } else {
    owner->activation_->note_press();
    turn_on_spelling(owner->app_);
  }
  return owner->carry_out_command(owner->options_.document
                                      ? page::document_command_for_key(event->keyval, modifiers)
                                      : page::command_for_key(event->keyval, modifiers));
}

// The window manager says whether the window is full screen: F11 toggles
// what is, also after the page's own full-screen request.
gboolean ViewOwner::window_state_cb(GtkWidget* /*window*/, GdkEventWindowState* event,
                                    gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  owner->full_screen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

gboolean ViewOwner::button_pressed_cb(GtkWidget* /*view*/, GdkEventButton* event, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  owner->activation_->note_press();
  return owner->carry_out_command(page::command_for_button(event->button));
}

gboolean ViewOwner::scrolled_cb(GtkWidget* /*view*/, GdkEventScroll* event, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  // A touchpad sends many small steps: one zoom step per wheel notch's worth.
  double& pending = owner->scroll_pending_;
  if (event->direction == GDK_SCROLL_UP) pending -= 1;
  if (event->direction == GDK_SCROLL_DOWN) pending += 1;
  if (event->direction == GDK_SCROLL_SMOOTH) pending += event->delta_y;
  if (pending > -1 && pending < 1) return TRUE;
  page::ViewCommand command = pending < 0 ? page::ViewCommand::ZoomIn : page::ViewCommand::ZoomOut;
  pending = 0;
  return owner->carry_out_command(command);
}

}  // namespace shell
