/*
 * Maps key presses and mouse buttons to view commands and moves the zoom level along a fixed
 * table. document_command_for_key tests its own keys first and passes the rest to command_for_key,
 * while find_bar_command stands apart and knows only the keys of the find bar. No state is kept
 * between calls, so the result depends on the arguments alone. A combination without a command
 * yields None.
 */
#include "page/key_command.h"

#include <array>

namespace page {
namespace {

// X keysyms (X11/keysymdef.h).
constexpr std::uint32_t KEY_LEFT = 0xff51;
constexpr std::uint32_t KEY_RIGHT = 0xff53;
constexpr std::uint32_t KEY_F3 = 0xffc0;
constexpr std::uint32_t KEY_F5 = 0xffc2;
constexpr std::uint32_t KEY_F11 = 0xffc8;
constexpr std::uint32_t KEY_RETURN = 0xff0d;
constexpr std::uint32_t KEY_KP_ENTER = 0xff8d;
constexpr std::uint32_t KEY_ISO_ENTER = 0xfe34;
// Each letter has one keysym per case, and both are needed to recognise the key.
constexpr std::uint32_t KEY_F = 0x0066;
constexpr std::uint32_t KEY_F_UPPER = 0x0046;
constexpr std::uint32_t KEY_G = 0x0067;
constexpr std::uint32_t KEY_G_UPPER = 0x0047;
constexpr std::uint32_t KEY_P = 0x0070;
constexpr std::uint32_t KEY_P_UPPER = 0x0050;
constexpr std::uint32_t KEY_W = 0x0077;
constexpr std::uint32_t KEY_W_UPPER = 0x0057;
constexpr std::uint32_t KEY_Q = 0x0071;
constexpr std::uint32_t KEY_Q_UPPER = 0x0051;
constexpr std::uint32_t KEY_ESCAPE = 0xff1b;
constexpr std::uint32_t KEY_S = 0x0073;
constexpr std::uint32_t KEY_S_UPPER = 0x0053;
constexpr std::uint32_t KEY_R = 0x0072;
constexpr std::uint32_t KEY_R_UPPER = 0x0052;
constexpr std::uint32_t KEY_PLUS = 0x002b;
constexpr std::uint32_t KEY_EQUAL = 0x003d;
constexpr std::uint32_t KEY_MINUS = 0x002d;
constexpr std::uint32_t KEY_UNDERSCORE = 0x005f;
constexpr std::uint32_t KEY_0 = 0x0030;
constexpr std::uint32_t KEY_KP_ADD = 0xffab;
constexpr std::uint32_t KEY_KP_SUBTRACT = 0xffad;
constexpr std::uint32_t KEY_KP_0 = 0xffb0;
constexpr std::uint32_t KEY_KP_INSERT = 0xff9e;  // keypad 0 without Num Lock

// Must stay in ascending order: zoom_in takes the first larger step from the front, zoom_out the
// first smaller one from the back.
constexpr std::array<double, 13> ZOOM_STEPS{0.3,  0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                            1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

}  // namespace

ViewCommand command_for_key(std::uint32_t keysym, KeyModifiers modifiers) {
  if (modifiers.alt && !modifiers.control && !modifiers.shift) {
    if (keysym == KEY_LEFT) return ViewCommand::Back;
    if (keysym == KEY_RIGHT) return ViewCommand::Forward;
    return ViewCommand::None;
  }
  // Alt together with Control or Shift ends here, so the code below need only look at those two.
  if (modifiers.alt) return ViewCommand::None;
  if (!modifiers.control) {
    // F3 comes before the Shift test because Shift reverses its direction; the keys after that
    // test work only without modifiers.
    if (keysym == KEY_F3)
      return modifiers.shift ? ViewCommand::FindPrevious : ViewCommand::FindNext;
    if (modifiers.shift) return ViewCommand::None;
    if (keysym == KEY_F5) return ViewCommand::Reload;
    if (keysym == KEY_F11) return ViewCommand::ToggleFullScreen;
    if (keysym == KEY_ESCAPE) return ViewCommand::StopLoading;
    return ViewCommand::None;
  }
  // The case of the letter does not tell whether Shift is held: with Caps Lock on, Ctrl+R can
  // arrive as KEY_R_UPPER and must still be a plain reload. Shift is therefore read from the
  // modifiers.
  switch (keysym) {
    case KEY_R:
    case KEY_R_UPPER:
      return modifiers.shift ? ViewCommand::ReloadBypassingCache : ViewCommand::Reload;
    case KEY_F5:
      return ViewCommand::ReloadBypassingCache;
    // Ctrl+Shift+P and Ctrl+Shift+F are other commands in browsers.
    case KEY_P:
    case KEY_P_UPPER:
      return modifiers.shift ? ViewCommand::None : ViewCommand::Print;
    case KEY_F:
    case KEY_F_UPPER:
      return modifiers.shift ? ViewCommand::None : ViewCommand::Find;
    // Ctrl+Shift+W and Ctrl+Shift+Q close more than one window in browsers.
    case KEY_W:
    case KEY_W_UPPER:
      return modifiers.shift ? ViewCommand::None : ViewCommand::CloseWindow;
    case KEY_Q:
    case KEY_Q_UPPER:
      return modifiers.shift ? ViewCommand::None : ViewCommand::Quit;
    case KEY_G:
    case KEY_G_UPPER:
      return modifiers.shift ? ViewCommand::FindPrevious : ViewCommand::FindNext;
    // Layouts differ on where "+" lives: with or without Shift, or on "=".
    case KEY_PLUS:
    case KEY_EQUAL:
    case KEY_KP_ADD:
      return ViewCommand::ZoomIn;
    case KEY_MINUS:
    case KEY_UNDERSCORE:
    case KEY_KP_SUBTRACT:
      return ViewCommand::ZoomOut;
    case KEY_0:
    case KEY_KP_0:
    case KEY_KP_INSERT:
      return modifiers.shift ? ViewCommand::None : ViewCommand::ZoomReset;
    default:
      return ViewCommand::None;
  }
}

ViewCommand document_command_for_key(std::uint32_t keysym, KeyModifiers modifiers) {
  bool plain = !modifiers.control && !modifiers.shift && !modifiers.alt;
  // Tested ahead of command_for_key, which would turn a plain Escape into StopLoading.
  if (plain && keysym == KEY_ESCAPE) return ViewCommand::CloseWindow;
  bool control_only = modifiers.control && !modifiers.shift && !modifiers.alt;
  // Ctrl+Shift+S falls through to command_for_key, which has no case for S and returns None.
  if (control_only && (keysym == KEY_S || keysym == KEY_S_UPPER)) return ViewCommand::SaveCopy;
  return command_for_key(keysym, modifiers);
}

ViewCommand find_bar_command(std::uint32_t keysym, KeyModifiers modifiers) {
  if (modifiers.control || modifiers.alt) return ViewCommand::None;
  // The main Enter key and the keypad's send different keysyms, so testing KEY_RETURN alone would
  // miss the keypad.
  if (keysym == KEY_RETURN || keysym == KEY_KP_ENTER || keysym == KEY_ISO_ENTER) {
    return modifiers.shift ? ViewCommand::FindPrevious : ViewCommand::FindNext;
  }
  if (keysym == KEY_ESCAPE && !modifiers.shift) return ViewCommand::CloseFind;
  return ViewCommand::None;
}

bool asks_before(ViewCommand command, bool page_from_form) {
  bool reload = command == ViewCommand::Reload || command == ViewCommand::ReloadBypassingCache;
  return reload && page_from_form;
}

ViewCommand command_for_button(unsigned button) {
  if (button == 8) return ViewCommand::Back;
  if (button == 9) return ViewCommand::Forward;
  return ViewCommand::None;
}

double zoom_in(double level) {
  for (double step : ZOOM_STEPS) {
    // The margin absorbs rounding in the level passed in: 1.0999999 counts as 1.1 and moves on to
    // 1.25 instead of to 1.1 again. A level between steps goes to the next one up, 1.2 to 1.25.
    if (step > level + 0.001) return step;
  }
  // At the top step the level stays at 3.0; a level above the table is brought back to it.
  return ZOOM_STEPS.back();
}

double zoom_out(double level) {
  for (auto step = ZOOM_STEPS.rbegin(); step != ZOOM_STEPS.rend(); ++step) {
    // Going backwards, the first match is the nearest smaller step: 1.2 gives 1.1, and 1.0 gives
    // 0.9.
    if (*step < level - 0.001) return *step;
  }
  // At or below the lowest step the result is 0.3, so repeated calls stop there.
  return ZOOM_STEPS.front();
}

}  // namespace page
