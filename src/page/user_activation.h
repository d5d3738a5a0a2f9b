#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace page {

// How long after a press what a frame starts still counts as the user's,
// where the engine no longer says so (the page awaited a request meanwhile).
inline constexpr std::int64_t PRESS_LIFETIME_US = 2'000'000;

// One press of a button or a key in a view.
struct Press {
  std::int64_t at_us = 0;
  // The origins of the frame it landed in and of that frame's ancestors, the
  // top last, as the page's own report tells them; empty until it does (or
  // when no frame got the press: a key of ours, a click the page never saw).
  std::vector<std::string> frames;
  bool used = false;
};

// The user's presses in one view, as browsers' activation rules have them: a
// press belongs to the frame it landed in and to its ancestors, and pays for
// one thing that reaches beyond the window. Only the latest press counts;
// presses do not add up.
struct UserActivation {
  std::optional<Press> latest;
};

// What spending a press is asked for.
enum class ActivationUse {
  // A new window a script opens. Without the engine's gesture only the
  // service's own page gets a fresh press: the page awaited a fetch first.
  NewWindow,
  // Something only a press permits but that the engine does not judge (a
  // download, a document opened beside, the whole window sent elsewhere):
  // the asking frame must hold a fresh press of its own.
  FramePress,
  // A hand-out, a question or a link beside the page: the engine's gesture
  // alone, which it keeps per frame.
  EngineGesture,
};

struct ActivationRequest {
  ActivationUse use = ActivationUse::EngineGesture;
  // Whether the engine says the request comes from a gesture of the frame
  // that makes it. A redirect passes false: it inherits nothing.
  bool engine_gesture = false;
  // The origin of the document that asks; none when the engine does not tell
  // (the page withheld its address), which refuses what only a press grants.
  std::optional<std::string> asker;
  std::string_view service_origin;
  // The origin of the view's top document.
  std::optional<std::string> top;
  std::int64_t now_us = 0;
};

// A button or key press in the view (not a release, not motion).
void note_press(UserActivation& activation, std::int64_t now_us);

// The page's report of where a press landed: `frames` is the landing frame's
// origin and its ancestors'. It belongs to the latest press that has none.
void note_press_frames(UserActivation& activation, std::vector<std::string> frames);

// Whether the request is the user's, without using the press.
bool activation_allows(const UserActivation& activation, const ActivationRequest& request);

// As activation_allows, and uses the press up when it allows.
bool spend_activation(UserActivation& activation, const ActivationRequest& request);

// A navigation the engine asks about, which may be the top's or a frame's
// own: the engine does not say which.
struct FrameNavigation {
  std::string_view uri;
  // The origin of the document that asks; none when the engine does not tell.
  std::optional<std::string> asker;
  // The origin of the view's top document; none while it shows no web page
  // (a window its opener fills).
  std::optional<std::string> top;
  std::string_view service_origin;
  // Back, forward and reload: the user's, or the page's history.
  bool history = false;
  // Whether the asker holds a press of its own (or the engine's gesture).
  bool asker_pressed = false;
};

// True when the navigation, should it turn out to be the top's, would send
// the whole window to another site without the service or the user asking:
// another site's frame, or a document that withheld its address, with no
// press of its own. The top's own document and the service may move it.
bool moves_top_unasked(const FrameNavigation& navigation);

}  // namespace page
