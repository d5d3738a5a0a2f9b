#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace config {

// The program the web engine confines its web processes with.
inline constexpr const char* BUBBLEWRAP = "/usr/bin/bwrap";

// Whether `bubblewrap` can make the namespaces the engine asks it for (its own
// process, host name, IPC and network namespaces, a fresh /proc) on this
// kernel and in this container: it runs a trivial command under them and
// waits at most `limit`, after which the probe is killed and counts as a no.
bool bubblewrap_can_sandbox(const std::string& bubblewrap, std::chrono::milliseconds limit);

// Whether the sockets the engine makes for a sandboxed web process in the
// user's runtime directory ("<runtime>/webkitgtk/a11y-proxy-XXXXXX" and the
// like) fit a socket address, which holds at most 107 bytes of path.
bool engine_sockets_fit(std::string_view runtime_directory);

// The socket file of a local X display (":1", ":1.0", "unix:1"), which is all a
// sandboxed web process can reach of the display: it has no network, so the
// abstract socket the program itself may use is out of its reach. Nothing for
// a display of another form.
std::optional<std::string> local_x11_socket(std::string_view display);

}  // namespace config
