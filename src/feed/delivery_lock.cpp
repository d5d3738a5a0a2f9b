#include "feed/delivery_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "config/identity.h"

namespace feed {

DeliveryLock::DeliveryLock(DeliveryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), held_(std::exchange(other.held_, false)) {}

DeliveryLock::~DeliveryLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool DeliveryLock::try_take() {
  if (held_ || fd_ < 0) return held_;
  // flock belongs to the open file, not to the process: another open of the
  // same file, in this process or any other, is refused while we hold it.
  int taken = -1;
  do {
    taken = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  held_ = taken == 0;
  return held_;
}

std::string DeliveryLock::read_note() const {
  char buffer[MAX_NOTE_BYTES];
  const ssize_t count = ::pread(fd_, buffer, sizeof buffer, 0);
  if (count <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(count));
}

void DeliveryLock::write_note(std::string_view note) {
  if (!held_ || note.size() > MAX_NOTE_BYTES) return;
  // A shorter note than the last must not keep the old one's tail.
  if (::ftruncate(fd_, 0) != 0) return;
  const ssize_t written = ::pwrite(fd_, note.data(), note.size(), 0);
  static_cast<void>(written);  // a note cut short reads as none
}

std::string delivery_lock_name() { return std::string(APPLICATION_IDENTIFIER) + ".feed.lock"; }

base::Result<DeliveryLock> open_delivery_lock(const char* runtime_directory) {
  if (runtime_directory == nullptr || runtime_directory[0] != '/') {
    return base::Error{"no absolute runtime directory"};
  }
  const std::string directory(runtime_directory);
  struct stat directory_status {};
  if (::stat(directory.c_str(), &directory_status) != 0 || !S_ISDIR(directory_status.st_mode) ||
      directory_status.st_uid != ::geteuid() || (directory_status.st_mode & 077) != 0) {
    return base::Error{"the runtime directory is not ours alone"};
  }
  const std::string path = directory + "/" + delivery_lock_name();
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return base::Error{"cannot open the delivery lock"};
  DeliveryLock lock(fd);
  struct stat file_status {};
  if (::fstat(fd, &file_status) != 0 || !S_ISREG(file_status.st_mode) ||
      file_status.st_uid != ::geteuid()) {
    return base::Error{"the delivery lock is not a file of ours"};
  }
  return lock;
}

}  // namespace feed
