#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "notify/notification_content.h"

namespace page {

// The page notification script as written, with its platform flag still a
// placeholder. Embedded at build time.
extern const std::string_view NOTIFICATION_SCRIPT_TEMPLATE;

inline constexpr std::string_view PLATFORM_FLAG_PLACEHOLDER = "__SETTLE_PERMISSION_LOCALLY__";

// The script as the page gets it: the platform flag set to false, so that the
// page always asks the bridge for the permission at start-up.
std::string prepare_notification_script(std::string_view script_template);

// The notification that a show request's arguments describe: the "title" and
// "body" members of its "options" object. A member that is missing or not a
// string reads as empty; arguments that are not such an object give nothing.
std::optional<notify::NotificationContent> notification_from_show_arguments(
    std::string_view arguments_json);

}  // namespace page
