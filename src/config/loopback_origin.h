#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace config {

// The value when it is a bare http origin on this machine: "http://", a
// loopback host (an IPv4 address in 127.0.0.0/8 written plainly, "[::1]" or
// "localhost"), an optional port 1-65535, and nothing after it. The test
// build takes its mock service's origin at run time through this check, so
// that a malformed value or another machine is refused, never half-read.
base::Result<std::string> loopback_http_origin(std::string_view value);

}  // namespace config
