/*
 * Prepares the notification script for the page and reads back the arguments of its show requests.
 * Malformed arguments are reported as an empty optional, not by an exception.
 */
#include "page/notification_script.h"

#include <nlohmann/json.hpp>

namespace page {

std::string prepare_notification_script(std::string_view script_template) {
  std::string script(script_template);
  // Each search resumes where "false" was just written; that text does not contain the
  // placeholder, so the loop ends.
  for (std::size_t at = script.find(PLATFORM_FLAG_PLACEHOLDER); at != std::string::npos;
       at = script.find(PLATFORM_FLAG_PLACEHOLDER, at)) {
    script.replace(at, PLATFORM_FLAG_PLACEHOLDER.size(), "false");
  }
  return script;
}

std::optional<notify::NotificationContent> notification_from_show_arguments(
    std::string_view arguments_json) {
  // With exceptions off, invalid JSON gives a discarded value, which is not an object and so fails
  // the next test.
  nlohmann::json arguments = nlohmann::json::parse(arguments_json, nullptr, false);
  if (!arguments.is_object()) return std::nullopt;
  auto options = arguments.find("options");
  if (options == arguments.end() || !options->is_object()) return std::nullopt;

  auto text_member = [&](const char* name) {
    auto member = options->find(name);
    if (member == options->end() || !member->is_string()) return std::string();
    return member->get<std::string>();
  };
  return notify::NotificationContent{text_member("title"), text_member("body")};
}

}  // namespace page
