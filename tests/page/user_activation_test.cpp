/*
 * Checks what a user's press entitles a page to. note_press records a press, note_press_frames
 * adds the frames it landed in, activation_allows asks without using the press up, and
 * spend_activation asks and uses it up. One table crosses kinds of use, askers and delays, a
 * second test covers the order of presses and frame reports, and a third checks when moving the
 * whole window counts as unasked.
 */
#include "page/user_activation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* SERVICE = "https://app.example";
constexpr const char* WIDGET = "https://widget.example";
constexpr const char* THIRD = "https://third.example";
// In microseconds, so 10 s; it is above zero because the second test puts an earlier press 500'000
// before it.
constexpr std::int64_t PRESSED_AT = 10'000'000;

using page::ActivationUse;

struct Case {
  const char* what;
  // Where the press landed, the top last; empty: no frame told it; null: no press.
  std::optional<std::vector<std::string>> frames;
  ActivationUse use;
  bool engine_gesture;
  std::optional<std::string> asker;
  std::optional<std::string> top;
  std::int64_t after_us;
  bool allowed;
};

// The service's origin is the same in every request; the delay is counted from the press, so
// after_us of 1'500'000 asks at 11'500'000.
page::ActivationRequest request_of(const Case& c) {
  page::ActivationRequest request;
  request.use = c.use;
  request.engine_gesture = c.engine_gesture;
  request.asker = c.asker;
  request.service_origin = SERVICE;
  request.top = c.top;
  request.now_us = PRESSED_AT + c.after_us;
  return request;
}

// Each use has its own rule. NewWindow passes with the engine's gesture, or without it for the
// service's frame under the service's top: 1.5 s after the press is in time, 6 s is not.
// EngineGesture needs the gesture, and still passes at 6 s. FramePress needs the asker among the
// pressed frames and is already too late at 2 s. Without a press, even the gesture gives nothing.
TEST(UserActivation, APressBelongsToItsFrameAndItsAncestors) {
  using V = std::vector<std::string>;
  const V in_service{SERVICE};
  // Pressed frame first, top last: a press in the widget also counts for the service's page around
  // it, while a press in the service's page does not count for the widget.
  const V in_widget{WIDGET, SERVICE};
  const Case cases[] = {
      {"no press: not even the engine's gesture", std::nullopt, ActivationUse::NewWindow, true,
       SERVICE, SERVICE, 0, false},
      {"the engine's gesture, any frame's own", in_widget, ActivationUse::NewWindow, true, WIDGET,
       SERVICE, 0, true},
      {"the engine's gesture, after the lifetime too", in_service, ActivationUse::EngineGesture,
       true, SERVICE, SERVICE, 6'000'000, true},
      {"a hand-out needs the engine's gesture", in_service, ActivationUse::EngineGesture, false,
       SERVICE, SERVICE, 0, false},
      {"the service's page after an awaited fetch", in_service, ActivationUse::NewWindow, false,
       SERVICE, SERVICE, 1'500'000, true},
      {"the service's page, the press told by no frame", V{}, ActivationUse::NewWindow, false,
       SERVICE, SERVICE, 100'000, true},
      {"the service's page, 6 s after the press", in_service, ActivationUse::NewWindow, false,
       SERVICE, SERVICE, 6'000'000, false},
      {"another site's frame, the user pressed in the service's page", in_service,
       ActivationUse::NewWindow, false, WIDGET, SERVICE, 100'000, false},
      {"another site's frame, its own press awaited: the exception is the service's", in_widget,
       ActivationUse::NewWindow, false, WIDGET, SERVICE, 100'000, false},
      {"the service's origin in another site's window", in_service, ActivationUse::NewWindow, false,
       SERVICE, THIRD, 100'000, false},
      {"an asker the engine does not tell", in_service, ActivationUse::NewWindow, false,
       std::nullopt, SERVICE, 100'000, false},
      {"a frame's download after a press in it", in_widget, ActivationUse::FramePress, false,
       WIDGET, SERVICE, 100'000, true},
      {"the page's download after a press in its frame", in_widget, ActivationUse::FramePress,
       false, SERVICE, SERVICE, 100'000, true},
      {"a frame's download after a press in the page", in_service, ActivationUse::FramePress, false,
       WIDGET, SERVICE, 100'000, false},
      {"a third site's download after a press in the frame", in_widget, ActivationUse::FramePress,
       false, THIRD, SERVICE, 100'000, false},
      {"a download, the press told by no frame", V{}, ActivationUse::FramePress, false, SERVICE,
       SERVICE, 100'000, false},
      {"a download after the lifetime", in_widget, ActivationUse::FramePress, false, WIDGET,
       SERVICE, 2'000'000, false},
      {"a download with no asker", in_widget, ActivationUse::FramePress, false, std::nullopt,
       SERVICE, 100'000, false},
  };
  for (const Case& c : cases) {
    page::UserActivation activation;
    // Null frames skip both calls and leave an activation with no press. An empty list still notes
    // the press, with its place unknown, which is enough for the service's NewWindow but not for
    // FramePress.
    if (c.frames) {
      page::note_press(activation, PRESSED_AT);
      page::note_press_frames(activation, *c.frames);
    }
    // Asked before spending, so that the same answer from spend_activation shows that asking uses
    // nothing up.
    EXPECT_EQ(page::activation_allows(activation, request_of(c)), c.allowed) << c.what;
    EXPECT_EQ(page::spend_activation(activation, request_of(c)), c.allowed) << c.what;
    // The second spend fails even with the engine's gesture, so a press cannot open two windows.
    EXPECT_FALSE(page::spend_activation(activation, request_of(c))) << c.what << ": spent twice";
  }
}

TEST(UserActivation, OnlyTheLatestPressCountsAndItsFirstReportTellsWhere) {
  page::UserActivation activation;
  page::ActivationRequest from_widget;
  from_widget.use = ActivationUse::FramePress;
  from_widget.asker = WIDGET;
  from_widget.service_origin = SERVICE;
  from_widget.top = SERVICE;
  from_widget.now_us = PRESSED_AT + 100'000;

  // This press, 600'000 before the request, did land in the widget; the next note_press replaces
  // it, frames included.
  page::note_press(activation, PRESSED_AT - 500'000);
  page::note_press_frames(activation, {WIDGET, SERVICE});
  page::note_press(activation, PRESSED_AT);
  // A report of an earlier press's frame arrives late: it is not this one's.
  page::note_press_frames(activation, {SERVICE});
  // The first report has fixed this press's frames as the service's page alone, so this second one
  // is not taken and the widget's FramePress is refused.
  page::note_press_frames(activation, {WIDGET, SERVICE});
  EXPECT_FALSE(page::spend_activation(activation, from_widget)) << "presses do not add up";

  // A new press drops the frames recorded before, so its own first report counts and the same
  // request now passes.
  page::note_press(activation, PRESSED_AT);
  page::note_press_frames(activation, {WIDGET, SERVICE});
  EXPECT_TRUE(page::spend_activation(activation, from_widget));
  // Its press spent, the frame gets nothing more from it, engine gesture or not.
  from_widget.engine_gesture = true;
  EXPECT_FALSE(page::spend_activation(activation, from_widget));
}

TEST(UserActivation, TheWholeWindowMovesOnlyWhenTheTopOrTheServiceOrAPressAsks) {
  struct Move {
    const char* what;
    const char* uri;
    std::optional<std::string> asker;
    std::optional<std::string> top;
    bool history;
    bool pressed;
    bool unasked;
  };
  const Move moves[] = {
      {"another site's frame, no press", "https://third.example/x", WIDGET, SERVICE, false, false,
       true},
      {"another site's frame to its own site", "https://widget.example/pay", WIDGET, SERVICE, false,
       false, true},
      {"another site's frame, a press of its own", "https://third.example/x", WIDGET, SERVICE,
       false, true, false},
      {"the service's sign-in redirect", "https://idp.example/login", SERVICE, SERVICE, false,
       false, false},
      {"a provider's page in the window sends it on", "https://third.example/x",
       "https://idp.example", "https://idp.example", false, false, false},
      {"a frame sends the window to the service", "https://app.example/inicio", WIDGET, SERVICE,
       false, false, false},
      {"a frame sends the window to the top's own site", "https://idp.example/x", WIDGET,
       "https://idp.example", false, false, false},
      {"an asker that withheld its address", "https://third.example/x", std::nullopt, SERVICE,
       false, false, true},
      {"a window its opener fills", "https://third.example/x", SERVICE, std::nullopt, false, false,
       false},
      {"back, forward and reload", "https://third.example/x", SERVICE, "https://idp.example", true,
       false, false},
      {"a made document from a frame", "blob:https://widget.example/3f2a", WIDGET, SERVICE, false,
       false, true},
  };
  for (const Move& move : moves) {
    page::FrameNavigation navigation;
    navigation.uri = move.uri;
    navigation.asker = move.asker;
    navigation.top = move.top;
    navigation.service_origin = SERVICE;
    navigation.history = move.history;
    navigation.asker_pressed = move.pressed;
    EXPECT_EQ(page::moves_top_unasked(navigation), move.unasked) << move.what;
  }
}

}  // namespace
