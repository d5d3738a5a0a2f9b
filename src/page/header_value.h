#pragma once

#include <string_view>

namespace page {

// The value of a header such as Content-Type or Content-Disposition without
// its parameters: what stands before the first ';', without surrounding blanks.
std::string_view header_token(std::string_view value);

// Header tokens compare without regard to ASCII case.
bool equals_ignoring_case(std::string_view a, std::string_view b);

}  // namespace page
