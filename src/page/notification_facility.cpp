/*
 * Builds the notification facility with the desktop delivery function as its sink.
 */
#include "page/notification_facility.h"

#include "notify/deliver_notification.h"

namespace page {

base::Plugin notification_facility() {
  return notification_facility_with_delivery(notify::deliver_notification);
}

}  // namespace page
