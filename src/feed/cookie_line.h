#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/cookie.h"

namespace feed {

// "name=value" for each cookie in the given order, joined with "; ", with no
// quoting or escaping.
std::string render_cookie_line(const std::vector<base::Cookie>& cookies);

// False when the text holds a character that a header value may not carry: a
// control character other than horizontal tab, or DEL.
bool is_valid_header_value(std::string_view text);

}  // namespace feed
