/*
 * Moves the content's texts into a request and uses the one application name for the icon as well.
 */
#include "notify/notify_request.h"

#include <utility>

namespace notify {

NotifyRequest make_notify_request(NotificationContent content, const std::string& app_name) {
  NotifyRequest request;
  request.app_name = app_name;
  request.app_icon = app_name;
  request.summary = std::move(content.title);
  request.body = std::move(content.body);
  return request;
}

}  // namespace notify
