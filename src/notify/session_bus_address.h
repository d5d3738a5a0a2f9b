#pragma once

#include <sys/types.h>

#include <string>

namespace notify {

// The address of the user's session bus, from the values of the environment
// variables DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR (null when unset) and
// the effective user id. An address taken from DBUS_SESSION_BUS_ADDRESS is
// returned as is; a socket path built from XDG_RUNTIME_DIR is escaped so that
// characters of the address syntax in it cannot change the address's meaning.
std::string session_bus_address(const char* dbus_session_bus_address, const char* xdg_runtime_dir,
                                uid_t euid);

}  // namespace notify
