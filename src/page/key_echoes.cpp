/*
 * Searches a ring of recent stamps, freeing the slot on a match and otherwise overwriting the next
 * slot.
 */
#include "page/key_echoes.h"

namespace page {

bool KeyEchoes::is_echo(const KeyStamp& stamp) {
  for (std::size_t i = 0; i < KEPT; ++i) {
    if (used_[i] && seen_[i] == stamp) {
      used_[i] = false;
      return true;
    }
  }
  seen_[next_] = stamp;
  used_[next_] = true;
  next_ = (next_ + 1) % KEPT;
  return false;
}

}  // namespace page
