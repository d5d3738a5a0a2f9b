#pragma once

#include <cstdint>
#include <string>

#include "notify/notification_content.h"

namespace notify {

// The arguments of one "Notify" call that vary or that we fix. The actions
// array and the hints dictionary are always sent empty, so they have no field.
struct NotifyRequest {
  std::string app_name;
  std::uint32_t replaces_id = 0;  // never replaces an earlier notification
  std::string app_icon;
  std::string summary;
  std::string body;
  std::int32_t expire_timeout = -1;  // the server's default display time
};

NotifyRequest make_notify_request(NotificationContent content, const std::string& app_name);

}  // namespace notify
