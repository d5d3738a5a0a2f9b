#pragma once

#include <cstdint>

namespace notify {

// What the launcher shows on the application's icon: a number, or nothing.
struct LauncherCount {
  std::int64_t count = 0;
  bool visible = false;

  bool operator==(const LauncherCount&) const = default;
};

// The progress of the running downloads on the icon: a share 0..1, or none.
struct LauncherProgress {
  double fraction = 0;
  bool visible = false;

  bool operator==(const LauncherProgress&) const = default;
};

// Readable test failures.
template <typename Stream>
Stream& operator<<(Stream& out, const LauncherCount& shown) {
  out << "{" << shown.count << (shown.visible ? ", visible}" : ", hidden}");
  return out;
}

}  // namespace notify
