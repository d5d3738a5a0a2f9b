// The permission check on arbitrary command names, labels and content URLs,
// against the shipped permission data: it must not crash or hit undefined
// behaviour, and must allow exactly what that data grants: the commands of
// "core:default", to local content, in the window "main".
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "config/permission_check.h"
#include "config/permissions.h"
#include "config/service.h"

namespace {

const config::PermissionData& shipped_data() {
  static const config::PermissionData data = config::build_permission_data();
  return data;
}

const std::set<std::string, std::less<>>& granted_commands() {
  static const std::set<std::string, std::less<>> commands = [] {
    const auto list = config::resolve_allowed_commands(shipped_data(), "core:default");
    return std::set<std::string, std::less<>>(list.begin(), list.end());
  }();
  return commands;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Local content is the local origin itself, or it followed by a path, query
// or fragment; never a longer host or a port.
bool names_local_origin(std::string_view uri) {
  const std::string_view origin = config::LOCAL_CONTENT_ORIGIN;
  if (uri.substr(0, origin.size()) != origin) return false;
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string command = input.ConsumeRandomLengthString();
  const std::string window_label = input.ConsumeRandomLengthString();
  const std::string webview_label = input.ConsumeRandomLengthString();
  const bool has_uri = input.ConsumeBool();
  const std::string uri = input.ConsumeRemainingBytesAsString();

  const config::ContentOrigin origin =
      config::content_origin_of(has_uri ? std::optional<std::string_view>(uri) : std::nullopt);
  const bool local = std::holds_alternative<config::LocalContent>(origin);
  if (local != (has_uri && names_local_origin(uri))) fail("content origin misjudged");
  if (!local && has_uri && std::get<config::RemoteContent>(origin).url != uri) {
    fail("remote content lost its URL");
  }

  const auto result =
      config::check_command(shipped_data().grants, command, {window_label, webview_label, origin});
  const bool granted =
      local && window_label == MAIN_WINDOW_LABEL && granted_commands().count(command) > 0;
  if (result.ok() != granted)
    fail(granted ? "a granted request was refused" : "a request was let through");
  if (result.ok()) {
    for (const config::CommandGrant* grant : result.value()) {
      if (grant == nullptr || grant->command != command) fail("a grant of another command");
    }
  } else if (result.error().description != config::refusal_text(command)) {
    fail("refusal without the refusal text");
  }
  return 0;
}
