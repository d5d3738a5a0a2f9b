/*
 * Compares two counters, so several presses before one request allow only one: presses 1 to 3 set
 * consumed to 3.
 */
#include "page/user_activation.h"

namespace page {

void note_user_input(UserActivation& activation) { activation.last_input += 1; }

bool consume_user_activation(UserActivation& activation, bool engine_gesture) {
  if (!engine_gesture || activation.last_input == activation.consumed) return false;
  activation.consumed = activation.last_input;
  return true;
}

}  // namespace page
