#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace feed {

// The desktop's proxies for the URL, in order of preference, as GIO's
// default proxy resolver gives them (the desktop's settings, or the proxy
// environment variables where the desktop sets nothing): the same answer the
// web view gets. Empty when the lookup fails or takes longer than `limit`.
std::vector<std::string> desktop_proxies_for(
    const std::string& url, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace feed
