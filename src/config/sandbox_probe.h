#pragma once

#include <chrono>
#include <string>

namespace config {

// The program the web engine confines its web processes with.
inline constexpr const char* BUBBLEWRAP = "/usr/bin/bwrap";

// Whether `bubblewrap` can make the namespaces the engine asks it for (its own
// process, host name, IPC and network namespaces, a fresh /proc) on this
// kernel and in this container: it runs a trivial command under them and
// waits at most `limit`, after which the probe is killed and counts as a no.
bool bubblewrap_can_sandbox(const std::string& bubblewrap, std::chrono::milliseconds limit);

}  // namespace config
