#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>

#include "glib/object_owner.h"

namespace notify {

// Opens a connection of our own to the bus at the address: connects,
// authenticates and registers on the bus with "Hello", which we send
// ourselves, since GDBus's own registration waits for its answer without a
// way to cancel it. A bus that accepts and never speaks is given up on when
// `limit` has passed, in whichever step it stalls. Empty on any failure.
// `context` must be the calling thread's default context; the connection
// reports to it for the rest of its life.
glib::ObjectOwner<GDBusConnection> open_bus_connection(GMainContext* context,
                                                       const std::string& bus_address,
                                                       std::chrono::milliseconds limit);

// Closes the connection and waits, at most `limit` each, for the close and for
// the connection to be gone, running `context`, the one it was opened on.
void release_bus_connection(GMainContext* context, glib::ObjectOwner<GDBusConnection> connection,
                            std::chrono::milliseconds limit);

}  // namespace notify
