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
};

struct KeyModifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
};

// `keysym` is the X keysym of the key as the keyboard layout gives it.
ViewCommand command_for_key(std::uint32_t keysym, KeyModifiers modifiers);

// Buttons 8 and 9 are the side buttons of a mouse.
ViewCommand command_for_button(unsigned button);

// Browsers' zoom steps, 30 % to 300 %.
double zoom_in(double level);
double zoom_out(double level);

}  // namespace page
