#pragma once

// Inside the shell only: the keys and mouse buttons of a window that carry
// out commands.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "page/key_command.h"
#include "page/key_echoes.h"

namespace shell {

class Activation;
class FindBar;
class KeptZoom;
class ViewPrinting;

// What a command reaches that is not one of the parts it is given: the
// owner's and the application's, said by the owner.
struct CommandReach {
  // Whether the page shown came from a form's POST: reloading it asks first.
  std::function<bool()> page_from_form;
  std::function<void(bool bypass_cache)> ask_before_reload;
  // A document window has keys of its own.
  std::function<bool()> shows_document;
  std::function<void()> save_copy;
  // As the window's close button.
  std::function<void()> close_window;
  std::function<void()> quit;
  // A key for the page: the user is about to type (spelling starts then).
  std::function<void()> key_for_page;
};

// One per window, made with it. Takes the window's keys before the view sees
// them, and the view's mouse buttons and Ctrl+wheel, and carries out the
// commands they stand for (page/key_command.h); every key and button press
// also goes to `activation`. The view, the window and the parts given
// outlive it.
class CommandKeys {
 public:
  CommandKeys(WebKitWebView* view, GtkWidget* window, FindBar& find_bar, KeptZoom& zoom,
              ViewPrinting& printing, Activation& activation, CommandReach reach);
  ~CommandKeys();
  CommandKeys(const CommandKeys&) = delete;
  CommandKeys& operator=(const CommandKeys&) = delete;

 private:
  static gboolean key_pressed_cb(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean key_released_cb(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean window_state_cb(GtkWidget*, GdkEventWindowState*, gpointer);
  static gboolean button_pressed_cb(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean scrolled_cb(GtkWidget*, GdkEventScroll*, gpointer);
  bool give_echo_to_view(GdkEventKey* event);
  bool carry_out(page::ViewCommand command);

  WebKitWebView* view_;
  GtkWidget* window_;
  FindBar& find_bar_;
  KeptZoom& zoom_;
  ViewPrinting& printing_;
  Activation& activation_;
  CommandReach reach_;
  page::KeyEchoes key_echoes_;
  // Ctrl+wheel steps not yet a whole zoom step.
  double scroll_pending_ = 0;
  bool full_screen_ = false;
};

}  // namespace shell
