// The pure rules of a delivery: where the bus is, what the sender is called,
// and how texts become D-Bus strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notify/bus_string.h"
#include "notify/executable_name.h"
#include "notify/notify_request.h"
#include "notify/session_bus_address.h"

namespace {

using namespace std::string_literals;

// One environment and the address it must give. A null variable is unset, while "" is set but
// empty; the rules treat both alike.
struct AddressCase {
  const char* label;
  const char* dbus_session_bus_address;
  const char* xdg_runtime_dir;
  uid_t euid;
  std::string expected;
};

TEST(SessionBusAddress, FollowsTheEnvironment) {
  // The rows go from the address variable, taken unchanged, over the runtime directory to the
  // uid's directory; the uid matters only when neither variable is usable. In a directory, bytes
  // outside the plain set become % and two lowercase hex digits: a comma turns into %2c, and ñ,
  // two bytes in UTF-8, into %c3%b1. The percent sign is escaped too, so h% gives h%25.
  const std::vector<AddressCase> cases = {
      {"address variable wins", "unix:path=/tmp/b,guid=0123", "/run/user/1000", 1000,
       "unix:path=/tmp/b,guid=0123"},
      {"address taken as is, even a list", "unix:abstract=x;tcp:host=127.0.0.1,port=1", nullptr, 0,
       "unix:abstract=x;tcp:host=127.0.0.1,port=1"},
      {"runtime directory without address", nullptr, "/run/user/1000", 0,
       "unix:path=/run/user/1000/bus"},
      {"neither: effective uid's runtime directory", nullptr, nullptr, 1234,
       "unix:path=/run/user/1234/bus"},
      {"root", nullptr, nullptr, 0, "unix:path=/run/user/0/bus"},
      {"empty address counts as unset", "", "/run/user/7", 7, "unix:path=/run/user/7/bus"},
      {"empty runtime directory counts as unset", nullptr, "", 42, "unix:path=/run/user/42/bus"},
      {"relative runtime directory is ignored", nullptr, "run/me", 42,
       "unix:path=/run/user/42/bus"},
      {"safe characters stay", nullptr, "/tmp/A-z_0.9", 0, "unix:path=/tmp/A-z_0.9/bus"},
      {"address syntax in the directory is escaped", nullptr, "/tmp/a,guid=x;tcp:host=h%", 0,
       "unix:path=/tmp/a%2cguid%3dx%3btcp%3ahost%3dh%25/bus"},
      {"spaces, backslashes and non-ASCII bytes are escaped", nullptr, "/tmp/mi dir\\ñ", 0,
       "unix:path=/tmp/mi%20dir%5c%c3%b1/bus"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(notify::session_bus_address(c.dbus_session_bus_address, c.xdg_runtime_dir, c.euid),
              c.expected);
  }
}

TEST(AppName, IsTheExecutablesFileNameOrTheFallback) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // The name is what follows the last slash, so an empty path and one ending in a slash leave
  // nothing and give the fallback. A " (deleted)" ending stays, and a byte that is not UTF-8
  // becomes U+FFFD.
  const std::vector<Case> cases = {
      {"/usr/bin/vidrana-desktop", "vidrana-desktop"},
      {"/opt/Vidrana Escritorio/bin/vidrana", "vidrana"},
      {"/home/ana/programas/aplicación", "aplicación"},
      {"/usr/bin/prog (deleted)", "prog (deleted)"},
      {"relative-name", "relative-name"},
      {"/usr/bin/bad\xFFname", "bad\xEF\xBF\xBDname"},
      {"", "vidrana-desktop"},
      {"/usr/bin/", "vidrana-desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(notify::app_name_from_executable_path(c.path), c.expected);
  }
}

TEST(AppName, OfTheRunningProcessIsThisTestsFileName) {
  EXPECT_EQ(notify::running_executable_app_name(), TEST_EXECUTABLE_NAME);
}

TEST(BusString, KeepsValidTextAndReplacesWhatCannotTravel) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // U+FFFD in UTF-8, expected once for each byte that cannot be decoded: \xFF\xFE gives two, and
  // the three bytes of an encoded surrogate give three. A NUL is replaced as well, since D-Bus
  // strings cannot hold one; the s suffix keeps the literal from ending there.
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"", ""},
      {"<b>negrita</b> & \"comillas\"", "<b>negrita</b> & \"comillas\""},
      {"Diseña, cotiza y cobra — ñ € 𝄞", "Diseña, cotiza y cobra — ñ € 𝄞"},
      {"a\0b"s, "a" + replacement + "b"},
      {"\0"s, replacement},
      {"trunc\xC3", "trunc" + replacement},
      {"\xFF\xFE", replacement + replacement},
      {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
  };
  for (const Case& c : cases) {
    // The trace shows the expected text, which is valid UTF-8 in each row, unlike some inputs.
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(notify::to_bus_string(c.text), c.expected);
  }
}

TEST(NotifyRequest, CarriesTheContentAndTheFixedValues) {
  const notify::NotifyRequest request =
      notify::make_notify_request({"Título", "<i>cuerpo</i>"}, "vidrana");
  EXPECT_EQ(request.app_name, "vidrana");
  EXPECT_EQ(request.app_icon, "vidrana");
  // Zero replaces no earlier notification, and the -1 below leaves the expiry to the server.
  EXPECT_EQ(request.replaces_id, 0u);
  EXPECT_EQ(request.summary, "Título");
  EXPECT_EQ(request.body, "<i>cuerpo</i>");
  EXPECT_EQ(request.expire_timeout, -1);
}

}  // namespace
