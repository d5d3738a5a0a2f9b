/*
 * Checks how keys and mouse buttons become a ViewCommand, and the zoom steps. There are three key
 * tables: command_for_key for any window, document_command_for_key, which puts a few keys of its
 * own before that one, and find_bar_command for the find bar. The same key can mean something
 * different in each, so a change to one table should be checked against the others. None means
 * that the key is not a command there.
 */
#include "page/key_command.h"

#include <gtest/gtest.h>

namespace {

using page::ViewCommand;

// Both kinds of reload ask first, and only when the page came from a form, since loading it again
// can send the form again.
TEST(AsksBefore, OnlyAReloadOfAFormsPage) {
  const struct {
    ViewCommand command;
    bool page_from_form;
    bool expected;
  } cases[] = {
      {ViewCommand::Reload, true, true},
      {ViewCommand::ReloadBypassingCache, true, true},
      {ViewCommand::Reload, false, false},
      {ViewCommand::ReloadBypassingCache, false, false},
      // Going back or forward is the engine's history, not a reload of this page.
      {ViewCommand::Back, true, false},
      {ViewCommand::Forward, true, false},
      {ViewCommand::StopLoading, true, false},
      {ViewCommand::Print, true, false},
      {ViewCommand::None, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::asks_before(c.command, c.page_from_form), c.expected)
        << static_cast<int>(c.command) << " from form " << c.page_from_form;
  }
}

TEST(DocumentCommandForKey, SaveAndCloseThenAsAnyWindow) {
  constexpr page::KeyModifiers none{};
  // The three flags are ctrl, shift and alt, in that order.
  constexpr page::KeyModifiers ctrl{true, false, false};
  constexpr page::KeyModifiers ctrl_shift{true, true, false};
  constexpr page::KeyModifiers shift{false, true, false};
  // Letter case does not matter but the shift flag does: 'S' with ctrl alone comes from Caps Lock
  // and saves, while 'S' with ctrl and shift does nothing. 'p' and 'f' are not the document
  // window's own keys and give what command_for_key gives.
  const struct {
    std::uint32_t keysym;
    page::KeyModifiers modifiers;
    ViewCommand expected;
  } cases[] = {
      {'s', ctrl, ViewCommand::SaveCopy},       {'S', ctrl, ViewCommand::SaveCopy},  // Caps Lock
      {'S', ctrl_shift, ViewCommand::None},     {'s', none, ViewCommand::None},
      {0xff1b, none, ViewCommand::CloseWindow}, {0xff1b, shift, ViewCommand::None},
      {'p', ctrl, ViewCommand::Print},          {'f', ctrl, ViewCommand::Find},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::document_command_for_key(c.keysym, c.modifiers), c.expected)
        << std::hex << c.keysym;
  }
  // Outside a document window the same keys keep their meaning.
  EXPECT_EQ(page::command_for_key('s', ctrl), ViewCommand::None);
  // Escape closes a document window but only stops loading elsewhere, so the two tables cannot be
  // merged.
  EXPECT_EQ(page::command_for_key(0xff1b, none), ViewCommand::StopLoading);
}

TEST(CommandForKey, Table) {
  constexpr page::KeyModifiers none{};
  constexpr page::KeyModifiers ctrl{true, false, false};
  constexpr page::KeyModifiers ctrl_shift{true, true, false};
  constexpr page::KeyModifiers alt{false, false, true};
  constexpr page::KeyModifiers shift{false, true, false};
  // Modifiers have to match exactly, so a key with an extra one is mostly None. '+' is accepted
  // with or without shift, because many keyboard layouts need shift to type it. With 'r', shift
  // selects a different command.
  const struct {
    std::uint32_t keysym;
    page::KeyModifiers modifiers;
    ViewCommand expected;
  } cases[] = {
      {0xff51, alt, ViewCommand::Back},
      {0xff53, alt, ViewCommand::Forward},
      {0xff51, none, ViewCommand::None},
      {0xff51, ctrl, ViewCommand::None},
      {0xffc2, none, ViewCommand::Reload},
      {'r', ctrl, ViewCommand::Reload},
      {'R', ctrl_shift, ViewCommand::ReloadBypassingCache},
      {'r', none, ViewCommand::None},
      {0xff1b, none, ViewCommand::StopLoading},
      {'+', ctrl, ViewCommand::ZoomIn},
      {'+', ctrl_shift, ViewCommand::ZoomIn},
      {'=', ctrl, ViewCommand::ZoomIn},
      {0xffab, ctrl, ViewCommand::ZoomIn},
      {'-', ctrl, ViewCommand::ZoomOut},
      {0xffad, ctrl, ViewCommand::ZoomOut},
      {'0', ctrl, ViewCommand::ZoomReset},
      {0xffb0, ctrl, ViewCommand::ZoomReset},
      {'+', none, ViewCommand::None},
      {'0', shift, ViewCommand::None},
      {'c', ctrl, ViewCommand::None},
      {0xff08, none, ViewCommand::None},  // Backspace
      {'p', ctrl, ViewCommand::Print},
      {'P', ctrl, ViewCommand::Print},  // Caps Lock
      {'P', ctrl_shift, ViewCommand::None},
      {'p', none, ViewCommand::None},
      {'f', ctrl, ViewCommand::Find},
      {'F', ctrl_shift, ViewCommand::None},
      {0xffc0, none, ViewCommand::FindNext},
      {0xffc0, shift, ViewCommand::FindPrevious},
      {'g', ctrl, ViewCommand::FindNext},
      {'G', ctrl_shift, ViewCommand::FindPrevious},
      {0xffc8, none, ViewCommand::ToggleFullScreen},
      {0xffc8, shift, ViewCommand::None},
      {0xffc8, alt, ViewCommand::None},
      {0xffc2, shift, ViewCommand::None},
      {0xff0d, none, ViewCommand::None},  // Return belongs to the page
      {'w', ctrl, ViewCommand::CloseWindow},
      {'W', ctrl, ViewCommand::CloseWindow},  // Caps Lock
      {'W', ctrl_shift, ViewCommand::None},
      {'w', none, ViewCommand::None},
      {'w', alt, ViewCommand::None},
      {'q', ctrl, ViewCommand::Quit},
      {'Q', ctrl, ViewCommand::Quit},
      {'Q', ctrl_shift, ViewCommand::None},
      {'q', none, ViewCommand::None},
  };
  for (const auto& c : cases) {
    // Hexadecimal, so that a failure shows the keysym as the table writes it.
    EXPECT_EQ(page::command_for_key(c.keysym, c.modifiers), c.expected) << std::hex << c.keysym;
  }
}

// Return does nothing in command_for_key but steps through the matches here, backwards with shift;
// 0xff8d acts the same way as 0xff0d.
TEST(FindBarCommand, EnterStepsEscapeClosesOthersGoOn) {
  constexpr page::KeyModifiers none{};
  constexpr page::KeyModifiers shift{false, true, false};
  constexpr page::KeyModifiers ctrl{true, false, false};
  // None lets the key go on to others: 'a' has to reach the text being typed, and 0xffc0, which is
  // FindNext in command_for_key, is left out of this table.
  const struct {
    std::uint32_t keysym;
    page::KeyModifiers modifiers;
    ViewCommand expected;
  } cases[] = {
      {0xff0d, none, ViewCommand::FindNext},
      {0xff8d, none, ViewCommand::FindNext},
      {0xff0d, shift, ViewCommand::FindPrevious},
      {0xff8d, shift, ViewCommand::FindPrevious},
      {0xff1b, none, ViewCommand::CloseFind},
      {0xff0d, ctrl, ViewCommand::None},
      {'a', none, ViewCommand::None},
      {0xffc0, none, ViewCommand::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::find_bar_command(c.keysym, c.modifiers), c.expected) << std::hex << c.keysym;
  }
}

// Under X11 buttons 8 and 9 are by convention the side buttons of a mouse. The ordinary buttons
// have to stay None, or clicks in the page would be taken as commands.
TEST(CommandForButton, SideButtonsGoBackAndForward) {
  EXPECT_EQ(page::command_for_button(8), ViewCommand::Back);
  EXPECT_EQ(page::command_for_button(9), ViewCommand::Forward);
  EXPECT_EQ(page::command_for_button(1), ViewCommand::None);
  EXPECT_EQ(page::command_for_button(2), ViewCommand::None);
}

// Levels lie 0.1 apart between 0.3 and 3.0, and a step at either end stays there.
TEST(Zoom, StepsAreBoundedAndRoundTrip) {
  EXPECT_DOUBLE_EQ(page::zoom_in(1.0), 1.1);
  EXPECT_DOUBLE_EQ(page::zoom_out(1.0), 0.9);
  // In and out again must come back to 1.0, so rounding errors may not pile up over repeated
  // steps.
  EXPECT_DOUBLE_EQ(page::zoom_out(page::zoom_in(1.0)), 1.0);
  EXPECT_DOUBLE_EQ(page::zoom_in(3.0), 3.0);
  EXPECT_DOUBLE_EQ(page::zoom_out(0.3), 0.3);
  EXPECT_DOUBLE_EQ(page::zoom_in(1.05), 1.1);  // a level between steps
  // A level between steps moves to the next step in that direction, not by a full 0.1: 1.05 goes
  // down to 1.0 and not to 0.95.
  EXPECT_DOUBLE_EQ(page::zoom_out(1.05), 1.0);
}

}  // namespace
