/*
 * Builds the request on the caller's thread and leaves the blocking bus exchange to a pool task
 * that owns the request, so nothing the caller holds has to outlive the call.
 */
#include "notify/deliver_notification.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "base/worker_pool.h"
#include "notify/executable_name.h"
#include "notify/notify_request.h"
#include "notify/send_notify_request.h"
#include "notify/session_bus_address.h"

namespace notify {

void deliver_notification(NotificationContent content) {
  NotifyRequest request = make_notify_request(std::move(content), running_executable_app_name());
  base::spawn_task([request = std::move(request)] {
    // The environment is read in the task, afresh for each delivery.
    const std::string address = session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                    std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
    send_notify_request(request, address);
  });
}

}  // namespace notify
