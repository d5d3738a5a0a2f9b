#pragma once

#include "notify/notification_content.h"

namespace notify {

// Shows the content as a desktop notification, fire and forget: builds the
// request, leaves the bus exchange to a task on the shared worker pool and
// returns at once. Any failure ends that task silently. Callable from any
// thread, also concurrently.
void deliver_notification(NotificationContent content);

}  // namespace notify
