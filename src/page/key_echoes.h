#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace page {

// One key event as the window system stamped it.
struct KeyStamp {
  bool press = true;
  std::uint32_t time = 0;
  std::uint16_t keycode = 0;
  bool operator==(const KeyStamp&) const = default;
};

// The web view hands a key the page left alone back to the window as a copy of
// the original event, and expects that copy to come back to it. When the focus
// moved meanwhile (Ctrl+F opens the find bar while the page still weighs the
// Control press), the copy goes elsewhere and the view swallows the next key
// it gets instead. Remembering the last key events seen tells such a copy
// apart from a new key, so it can be given to the view.
class KeyEchoes {
 public:
  // True when `stamp` was seen before: this event is the copy, and it is
  // forgotten. Otherwise it is remembered, the oldest one going.
  bool is_echo(const KeyStamp& stamp);

 private:
  static constexpr std::size_t KEPT = 16;
  std::array<KeyStamp, KEPT> seen_{};
  std::array<bool, KEPT> used_{};
  std::size_t next_ = 0;
};

}  // namespace page
