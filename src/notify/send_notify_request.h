#pragma once

#include <chrono>
#include <string>

#include "notify/notify_request.h"

namespace notify {

enum class SendOutcome {
  Sent,          // the service answered with a notification id
  NotConnected,  // no bus at the address, it refused us, or it did not answer in time
  CallFailed,    // no service owns the name, it answered with an error, or too late
};

// How long one exchange may hold its worker, step by step.
struct SendLimits {
  // Connecting, authenticating and registering on the bus; also closing.
  std::chrono::milliseconds connect{10'000};
  // The reply of Notify: long enough for any live notification server, short
  // enough that a hung one cannot hold a worker for ever; the usual D-Bus
  // default.
  std::chrono::milliseconds reply{25'000};
};

// Blocking: opens a connection of its own to the bus at the address, calls
// "Notify" and waits for the reply, whose id is dropped, then closes the
// connection; no step waits longer than its limit. Writes nothing anywhere.
SendOutcome send_notify_request(const NotifyRequest& request, const std::string& bus_address,
                                const SendLimits& limits = {});

}  // namespace notify
