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

// A key pressed while the find bar's entry has the focus; None leaves it to
// `command_for_key` and then to the entry.
ViewCommand find_bar_command(std::uint32_t keysym, KeyModifiers modifiers);

// Buttons 8 and 9 are the side buttons of a mouse.
ViewCommand command_for_button(unsigned button);

// Browsers' zoom steps, 30 % to 300 %.
double zoom_in(double level);
double zoom_out(double level);

}  // namespace page
