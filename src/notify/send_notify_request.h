#pragma once

#include <string>

#include "notify/notify_request.h"

namespace notify {

enum class SendOutcome {
  Sent,          // the service answered with a notification id
  NotConnected,  // no bus at the address, or it refused us
  CallFailed,    // no service owns the name, it answered with an error, or too late
};

// Blocking: opens a connection of its own to the bus at the address, calls
// "Notify" and waits a bounded time for the reply, whose id is dropped, then
// closes the connection. Writes nothing anywhere.
SendOutcome send_notify_request(const NotifyRequest& request, const std::string& bus_address);

}  // namespace notify
