#include "notify/bus_string.h"

#include <glib.h>

#include "glib/string_owner.h"

namespace notify {

std::string to_bus_string(std::string_view text) {
  const auto length = static_cast<gssize>(text.size());
  // With an explicit length, validation also fails on an embedded NUL.
  if (g_utf8_validate(text.data(), length, nullptr)) {
    return std::string(text);
  }
  glib::StringOwner valid(g_utf8_make_valid(text.data(), length));
  return std::string(valid.get());
}

}  // namespace notify
