/*
 * Joins cookies into one header line and, as a separate step left to the caller, checks text for
 * control characters.
 */
#include "feed/cookie_line.h"

#include <algorithm>

namespace feed {

std::string render_cookie_line(const std::vector<base::Cookie>& cookies) {
  std::string line;
  for (const auto& cookie : cookies) {
    if (!line.empty()) line += "; ";
    line += cookie.name;
    line += '=';
    line += cookie.value;
  }
  return line;
}

bool is_valid_header_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would otherwise compare as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

}  // namespace feed
