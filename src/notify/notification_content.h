#pragma once

#include <string>

namespace notify {

// What one desktop notification shows. Both texts are UTF-8 and may be empty.
struct NotificationContent {
  std::string title;
  std::string body;

  bool operator==(const NotificationContent&) const = default;
};

}  // namespace notify
