#include "notify/bus_string.h"

#include <glib.h>

#include <memory>

namespace notify {

std::string to_bus_string(std::string_view text) {
  const auto length = static_cast<gssize>(text.size());
  // With an explicit length, validation also fails on an embedded NUL.
  if (g_utf8_validate(text.data(), length, nullptr)) {
    return std::string(text);
  }
  std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(text.data(), length), &g_free);
  return std::string(valid.get());
}

}  // namespace notify
