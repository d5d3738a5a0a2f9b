#pragma once

// Inside the notify library only.

#include <gio/gio.h>

#include "glib/object_owner.h"

namespace notify {

// The connection the launcher entry keeps for the life of the process, for
// messages that must come from the same sender as the launcher's; connects
// first where needed, blocking as publish_launcher_count does. Empty without
// a bus or after the exit's hide (launcher_entry.cpp).
glib::ObjectOwner<GDBusConnection> kept_bus_connection();

}  // namespace notify
