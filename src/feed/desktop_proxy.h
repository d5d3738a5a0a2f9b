#pragma once

#include <string>
#include <vector>

namespace feed {

// The desktop's proxies for the URL, in order of preference, as GIO's
// default proxy resolver gives them (the desktop's settings, or the proxy
// environment variables where the desktop sets nothing): the same answer the
// web view gets. Empty when the lookup fails.
std::vector<std::string> desktop_proxies_for(const std::string& url);

}  // namespace feed
