#pragma once

#include <string>

namespace notify {

// What one desktop notification shows. Both texts are UTF-8 and may be empty.
struct NotificationContent {
  std::string title;
  std::string body;

  bool operator==(const NotificationContent&) const = default;
};

// Readable test failures.
template <typename Stream>
Stream& operator<<(Stream& out, const NotificationContent& content) {
  out << "{\"" << content.title << "\", \"" << content.body << "\"}";
  return out;
}

}  // namespace notify
