#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace feed {

// The lock that elects, among the running instances of one user's session,
// the one that delivers feed notifications: whoever holds it delivers. The
// kernel lets go of it when the holding process ends, however it ends. The
// holder also keeps a short note in the file, read by whoever holds it next.
class DeliveryLock {
 public:
  explicit DeliveryLock(int fd) : fd_(fd) {}
  DeliveryLock(const DeliveryLock&) = delete;
  DeliveryLock& operator=(const DeliveryLock&) = delete;
  DeliveryLock(DeliveryLock&& other) noexcept;
  DeliveryLock& operator=(DeliveryLock&&) = delete;
  ~DeliveryLock();

  // Takes the lock when no other open file of it holds it; never waits.
  // True while held: once taken it stays ours until the process ends.
  bool try_take();
  bool held() const { return held_; }

  // The note as the last holder left it, at most MAX_NOTE_BYTES; empty when
  // there is none or it cannot be read.
  std::string read_note() const;
  // Replaces the note. Only for the holder; a failure leaves a note the next
  // holder will not understand, which it then ignores.
  void write_note(std::string_view note);

 private:
  int fd_ = -1;
  bool held_ = false;
};

inline constexpr std::size_t MAX_NOTE_BYTES = 64;

// The file's name in the runtime directory: the identifier's, so that other
// programs' files there are never taken for it.
std::string delivery_lock_name();

// Opens (or creates, for the user alone) the lock file in the user's runtime
// directory, given as the value of XDG_RUNTIME_DIR (null when unset). An error
// when that is unset or not an absolute path, when it is not a directory of
// this user closed to everyone else, or when the name there is anything but
// a regular file of this user.
base::Result<DeliveryLock> open_delivery_lock(const char* runtime_directory);

}  // namespace feed
