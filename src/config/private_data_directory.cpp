/*
 * Prepares the directory for the web view's data and reports whether a session may be kept there.
 * Ownership of the directory is settled before anything inside it is touched; then a damaged
 * cookie store is moved aside, and last the cookie file is opened or created and narrowed to its
 * owner. Failing either ownership check leaves keep_session false and adds a note.
 */
#include "config/private_data_directory.h"

#include "base/user_texts.h"
#include "config/cookie_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace config {
namespace {

constexpr const char* COOKIE_FILE = "cookies";

bool is_own_directory(const struct stat& status, uid_t user) {
  // A sticky directory is shared by its nature, whoever owns it.
  return S_ISDIR(status.st_mode) && status.st_uid == user && (status.st_mode & S_ISVTX) == 0;
}

std::string refused(const std::string& path, std::string_view why) {
  return texts::data_directory_refused(path, why);
}

// The directory, opened without following it when it is a link, or through
// the link when the link's target is the user's own directory. -1 with the
// reason when it is neither.
int open_own_directory(const std::string& path, uid_t user, std::string& refusal) {
  struct stat link_status {};
  if (::lstat(path.c_str(), &link_status) != 0) {
    refusal = refused(path, texts::cannot_open_reason(std::strerror(errno)));
    return -1;
  }
  const bool link = S_ISLNK(link_status.st_mode);
  // O_NOFOLLOW is dropped only if lstat saw a link. A link that replaces a plain directory between
  // the two calls thus makes open fail instead of being followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
  struct stat status {};
  // fstat judges what was really opened, the target in the case of a link, rather than whatever
  // the path names by now.
  if (fd < 0 || ::fstat(fd, &status) != 0 || !is_own_directory(status, user)) {
    if (fd >= 0) ::close(fd);
    refusal = refused(path, link ? texts::LINK_TO_FOREIGN_DIRECTORY : texts::FOREIGN_DIRECTORY);
    return -1;
  }
  return fd;
}

}  // namespace

PreparedDataDirectory prepare_data_directory(const std::string& directory, uid_t user,
                                             std::time_t now) {
  PreparedDataDirectory prepared;
  std::error_code ignored;
  // Errors here and from mkdir are not checked, since an existing directory is normal; if the
  // directory is still missing, open_own_directory reports it.
  std::filesystem::create_directories(std::filesystem::path(directory).parent_path(), ignored);
  ::mkdir(directory.c_str(), 0700);

  std::string refusal;
  const int fd = open_own_directory(directory, user, refusal);
  if (fd < 0) {
    prepared.notes.push_back(refusal);
    return prepared;
  }
  ::fchmod(fd, 0700);

  const std::string cookie_path = directory + "/" + COOKIE_FILE;
  if (check_cookie_store(cookie_path) == CookieStoreState::Damaged) {
    // This comes before the openat below, which then creates an empty cookie file in the place of
    // the moved one.
    std::optional<std::string> aside = move_cookie_store_aside(cookie_path, now);
    prepared.notes.push_back(aside ? texts::cookie_store_moved_aside(cookie_path, *aside)
                                   : texts::cookie_store_not_moved(cookie_path));
  }
  // Opening relative to fd ties the file to the directory just checked. The mode given here
  // applies only to a new file; an existing one is narrowed by fchmod.
  const int cookie_fd =
      ::openat(fd, COOKIE_FILE, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  struct stat status {};
  if (cookie_fd < 0 || ::fstat(cookie_fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != user) {
    prepared.notes.push_back(refused(cookie_path, "no es un archivo propio"));
  } else {
    ::fchmod(cookie_fd, 0600);
    prepared.keep_session = true;
  }
  if (cookie_fd >= 0) ::close(cookie_fd);
  ::close(fd);
  return prepared;
}

}  // namespace config
