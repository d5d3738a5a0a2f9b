#pragma once

#include <string>
#include <string_view>

namespace notify {

// The text as a D-Bus string can carry it. Valid UTF-8 comes back byte for
// byte. Anything else would make the bus refuse the whole message, so each
// invalid byte, and each embedded NUL (which a D-Bus string cannot hold),
// becomes U+FFFD: the reader sees that something was there, and the text after
// it is kept rather than cut off.
std::string to_bus_string(std::string_view text);

}  // namespace notify
