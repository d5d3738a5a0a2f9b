/*
 * Checks that the page script and the native handlers of the notification plugin agree with each
 * other. One test fills the script template's flag, the next builds the plugin with a delivery
 * callback that only records, then calls its handlers directly with JSON arguments. Nothing
 * reaches a real desktop, so what was delivered can be compared as plain values. The last test
 * covers the argument parser that decides between a notification and a refusal.
 */
#include "page/notification_facility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/notification_script.h"

namespace {

TEST(NotificationScript, PlatformFlagIsSubstitutedWithFalse) {
  const std::string_view script_template = page::NOTIFICATION_SCRIPT_TEMPLATE;
  ASSERT_NE(script_template.find("var settlePermissionLocally = __SETTLE_PERMISSION_LOCALLY__;"),
            std::string_view::npos);

  const std::string script = page::prepare_notification_script(script_template);
  EXPECT_EQ(script.find(page::PLATFORM_FLAG_PLACEHOLDER), std::string::npos);
  EXPECT_NE(script.find("var settlePermissionLocally = false;"), std::string::npos);
  // "false" has 5 characters, so this length fits exactly one replaced placeholder with the rest
  // of the template left as it was.
  EXPECT_EQ(script.size(), script_template.size() - page::PLATFORM_FLAG_PLACEHOLDER.size() + 5);
}

TEST(NotificationFacility, RegistersThePreparedScriptAndThreeHandlers) {
  std::vector<notify::NotificationContent> delivered;
  // The callback holds a reference to the vector, which therefore has to be declared before the
  // plugin and outlive it.
  base::Plugin plugin = page::notification_facility_with_delivery(
      [&](notify::NotificationContent content) { delivered.push_back(std::move(content)); });

  EXPECT_EQ(plugin.name, "notification");
  EXPECT_EQ(plugin.page_script,
            page::prepare_notification_script(page::NOTIFICATION_SCRIPT_TEMPLATE));
  ASSERT_EQ(plugin.handlers.size(), 3u);
  // Every command the page script sends has a handler under that operation.
  for (const char* operation : {"is_permission_granted", "request_permission", "notify"}) {
    // The assertion stops the test here, because the at() calls further down would throw for a
    // missing operation.
    ASSERT_TRUE(plugin.handlers.count(operation)) << operation;
    EXPECT_NE(plugin.page_script.find(std::string("'plugin:notification|") + operation + "'"),
              std::string::npos)
        << operation;
  }

  // Handlers answer with JSON text, not plain values: the query gives a bare true, the request a
  // string with its quotes included. Neither may deliver anything.
  auto query = plugin.handlers.at("is_permission_granted")({"is_permission_granted", "{}"});
  ASSERT_TRUE(query.ok());
  EXPECT_EQ(query.value(), "true");
  auto request = plugin.handlers.at("request_permission")({"request_permission", "{}"});
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request.value(), "\"granted\"");
  EXPECT_TRUE(delivered.empty());

  auto& show = plugin.handlers.at("notify");
  auto shown = show({"notify", R"({"options":{"title":"Hi","body":"x","tag":"t"}})"});
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(shown.value(), "null");
  ASSERT_EQ(delivered.size(), 1u);
  // The tag in the options is accepted and dropped; title and body are what arrives.
  EXPECT_EQ(delivered[0], (notify::NotificationContent{"Hi", "x"}));

  auto refused = show({"notify", R"({"title":"no options object"})"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().description, "invalid notification options");
  // Still one entry, left from the accepted call: a refused call must not deliver.
  EXPECT_EQ(delivered.size(), 1u);
}

TEST(NotificationFacility, ReadsShowArgumentsLeniently) {
  struct Case {
    const char* arguments;
    std::optional<notify::NotificationContent> expected;
  };
  // An options object is the one requirement. Inside it, a missing title or one of the wrong type,
  // such as 7, becomes empty text, while options that are a string or null, a top-level array,
  // empty input and cut-off JSON all give no content.
  const Case cases[] = {
      {R"({"options":{"title":"Hola","body":"Añadido"}})",
       notify::NotificationContent{"Hola", "Añadido"}},
      {R"({"options":{"body":"untitled"}})", notify::NotificationContent{"", "untitled"}},
      {R"({"options":{"title":7,"body":null}})", notify::NotificationContent{"", ""}},
      {R"({"options":{}})", notify::NotificationContent{"", ""}},
      {R"({"options":"Hi"})", std::nullopt},
      {R"({"options":null})", std::nullopt},
      {R"([{"title":"Hi"}])", std::nullopt},
      {"", std::nullopt},
      {"{\"options\":{\"title\":\"Hi\"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page::notification_from_show_arguments(c.arguments), c.expected) << c.arguments;
  }
}

}  // namespace
