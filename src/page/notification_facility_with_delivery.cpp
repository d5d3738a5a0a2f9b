/*
 * Assembles the plugin that answers the page's notification requests: a name, a prepared script
 * and a handler for each operation. Handlers receive the request's arguments as JSON text and
 * answer with JSON text, or with an error. Only the show handler has an effect, passing the parsed
 * notification to the delivery function it was given.
 */
#include <optional>
#include <string>
#include <utility>

#include "page/notification_facility.h"
#include "page/notification_script.h"

namespace page {

namespace {

// The desktop shows whatever it is handed; there is no per-page consent to
// keep, so the desktop side always counts as granted.
base::Result<std::string> answer_permission_query(const base::PageRequest&) {
  return std::string("true");
}

base::Result<std::string> answer_permission_request(const base::PageRequest&) {
  // The inner quotes make this a JSON string; without them the answer would be a bare word.
  return std::string("\"granted\"");
}

}  // namespace

base::Plugin notification_facility_with_delivery(DeliverNotification deliver) {
  base::Plugin plugin;
  plugin.name = std::string(NOTIFICATION_FACILITY_NAME);
  plugin.page_script = prepare_notification_script(NOTIFICATION_SCRIPT_TEMPLATE);
  plugin.handlers.emplace(std::string(PERMISSION_QUERY_OPERATION), answer_permission_query);
  plugin.handlers.emplace(std::string(PERMISSION_REQUEST_OPERATION), answer_permission_request);
  // The lambda owns the delivery function, since it outlives this call inside the returned plugin.
  plugin.handlers.emplace(std::string(SHOW_OPERATION),
                          [deliver = std::move(deliver)](
                              const base::PageRequest& request) -> base::Result<std::string> {
                            std::optional<notify::NotificationContent> content =
                                notification_from_show_arguments(request.arguments_json);
                            if (!content) return base::Error{"invalid notification options"};
                            deliver(std::move(*content));
                            return std::string("null");
                          });
  return plugin;
}

}  // namespace page
