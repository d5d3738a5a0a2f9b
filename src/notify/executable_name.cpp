#include "notify/executable_name.h"

#include <unistd.h>

#include <vector>

#include "notify/bus_string.h"

namespace notify {
namespace {

// The link's target, or an empty text when it cannot be read.
std::string read_link(const char* link_path) {
  std::vector<char> buffer(256);
  // readlink truncates silently, so grow until the target fits; the bound
  // keeps a strange link from growing the buffer for ever.
  while (buffer.size() <= (1u << 16)) {
    const ssize_t length = ::readlink(link_path, buffer.data(), buffer.size());
    if (length < 0) {
      return {};
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
  return {};
}

}  // namespace

std::string app_name_from_executable_path(std::string_view executable_path) {
  const std::size_t last_slash = executable_path.rfind('/');
  const std::string_view file_name = last_slash == std::string_view::npos
                                         ? executable_path
                                         : executable_path.substr(last_slash + 1);
  if (file_name.empty()) {
    return std::string(FALLBACK_APP_NAME);
  }
  return to_bus_string(file_name);
}

std::string running_executable_app_name() {
  return app_name_from_executable_path(read_link("/proc/self/exe"));
}

}  // namespace notify
