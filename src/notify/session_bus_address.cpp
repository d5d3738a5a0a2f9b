#include "notify/session_bus_address.h"

#include <string_view>

namespace notify {
namespace {

bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

// Bytes that may stand unescaped in a D-Bus address value; every other byte is
// written as %xx so that ',' ';' '=' '%' in a directory name stay part of it.
bool needs_no_escape(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '/' || byte == '.';
}

std::string escape_address_value(std::string_view value) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (needs_no_escape(byte)) {
      escaped.push_back(c);
    } else {
      escaped.push_back('%');
      escaped.push_back(HEX_DIGITS[byte >> 4]);
      escaped.push_back(HEX_DIGITS[byte & 0x0f]);
    }
  }
  return escaped;
}

}  // namespace

std::string session_bus_address(const char* dbus_session_bus_address, const char* xdg_runtime_dir,
                                uid_t euid) {
  // An empty value counts as unset, as in the reference D-Bus client: it can
  // name no bus. A relative runtime directory is invalid by the XDG rules and
  // would make the socket depend on the working directory.
  if (is_set(dbus_session_bus_address)) {
    return dbus_session_bus_address;
  }
  std::string runtime_dir;
  if (is_set(xdg_runtime_dir) && xdg_runtime_dir[0] == '/') {
    runtime_dir = xdg_runtime_dir;
  } else {
    runtime_dir = "/run/user/" + std::to_string(euid);
  }
  return "unix:path=" + escape_address_value(runtime_dir + "/bus");
}

}  // namespace notify
