#pragma once

#include <cstdint>

namespace page {

// One hand-out, foreign window or pop-up per user gesture, as browsers'
// activation rules do. One per view.
struct UserActivation {
  std::uint64_t last_input = 0;  // counts the user's presses in the view
  std::uint64_t consumed = 0;    // the press that last allowed something
};

// Each button or key press in the view (not releases, not motion).
void note_user_input(UserActivation& activation);

// True at most once per input, and only when the engine says the request
// comes from a user gesture. A redirect passes engine_gesture=false.
bool consume_user_activation(UserActivation& activation, bool engine_gesture);

}  // namespace page
