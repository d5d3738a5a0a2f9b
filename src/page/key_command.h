#pragma once

#include <cstdint>

namespace page {

// What the window does on a key or mouse button, as desktop web clients do.
enum class ViewCommand {
  None,  // the page gets the event
  Back,
  Forward,
  Reload,
  ReloadBypassingCache,
  StopLoading,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Print,
  Find,      // opens the find bar
  FindNext,  // the next match of the last search, bar open or not
  FindPrevious,
  CloseFind,  // the find bar closes and the page gets the keys back
  ToggleFullScreen,
  SaveCopy,     // a document window's document, saved through the downloads
  CloseWindow,  // as the window's close button
  Quit,         // as closing the main window
};

struct KeyModifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
};

// `keysym` is the X keysym of the key as the keyboard layout gives it.
ViewCommand command_for_key(std::uint32_t keysym, KeyModifiers modifiers);

// A key in a window that shows a document beside the page that linked to
// it: Ctrl+S saves a copy and Escape closes the window (nothing loads there
// for Escape to stop); the other keys as in any window.
ViewCommand document_command_for_key(std::uint32_t keysym, KeyModifiers modifiers);

// A key pressed while the find bar's entry has the focus; None leaves it to
// `command_for_key` and then to the entry.
ViewCommand find_bar_command(std::uint32_t keysym, KeyModifiers modifiers);

// Whether the window asks before carrying out `command`: a reload of a page
// that a form's POST brought sends the form again (a second payment, a
// second order), which only the user may choose.
bool asks_before(ViewCommand command, bool page_from_form);

// Buttons 8 and 9 are the side buttons of a mouse.
ViewCommand command_for_button(unsigned button);

// Browsers' zoom steps, 30 % to 300 %.
double zoom_in(double level);
double zoom_out(double level);

}  // namespace page
