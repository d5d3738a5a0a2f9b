#pragma once

#include <source_location>
#include <string_view>

namespace base {

// Writes the message and the place it was raised to standard error and aborts
// the process at once: no clean-up runs and no other thread is waited for.
[[noreturn]] void fatal_error(std::string_view message,
                              std::source_location where = std::source_location::current());

}  // namespace base
