#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace page {

// An address's %XX escapes turned back into their bytes; nullopt when a '%'
// is not followed by two hexadecimal digits.
std::optional<std::string> percent_decoded(std::string_view text);

}  // namespace page
