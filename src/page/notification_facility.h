#pragma once

#include <functional>
#include <string_view>

#include "base/plugin.h"
#include "notify/notification_content.h"

namespace page {

inline constexpr std::string_view NOTIFICATION_FACILITY_NAME = "notification";

// Operation names, reached from the page as "plugin:notification|<operation>".
inline constexpr std::string_view PERMISSION_QUERY_OPERATION = "is_permission_granted";
inline constexpr std::string_view PERMISSION_REQUEST_OPERATION = "request_permission";
inline constexpr std::string_view SHOW_OPERATION = "notify";

using DeliverNotification = std::function<void(notify::NotificationContent)>;

// The notification facility: the prepared page script and its three request
// handlers; the show handler hands each notification to `deliver`.
base::Plugin notification_facility_with_delivery(DeliverNotification deliver);

// The facility as the application registers it, showing notifications through
// the desktop delivery.
base::Plugin notification_facility();

}  // namespace page
