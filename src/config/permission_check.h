#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "config/permissions.h"

namespace config {

// The origin under which the shell would serve the application's own pages.
// It serves none, so nothing shown in a web view ever has it in practice.
inline constexpr std::string_view LOCAL_CONTENT_ORIGIN = "vidrana-app://localhost";

struct LocalContent {};
struct RemoteContent {
  std::string url;
};
using ContentOrigin = std::variant<LocalContent, RemoteContent>;

// Local only when the URI's origin is exactly the local origin; anything else,
// a missing URI included, is remote.
ContentOrigin content_origin_of(std::optional<std::string_view> committed_uri);

// Who sent a page request, as the native side knows it: never taken from the
// request itself.
struct RequestSender {
  std::string window_label;
  std::string webview_label;
  ContentOrigin origin;
};

// "Command <command> not allowed by ACL", with every control character of the
// command written as \u00XX, so the text names all of what was sent.
std::string refusal_text(std::string_view command);

// Every command that some grant of the allow map opens to remote content,
// whatever its URL pattern and labels, in order. A remote document's request
// for any other command can only be refused.
std::vector<std::string> commands_open_to_remote_content(const config::GrantTable& table);

// The grants that allow the command for this sender, never empty; or the
// refusal. A command holding a control character is refused outright. Deny map first, then the
// allow map, filtered by origin and by the window and web-view label globs.
base::Result<std::vector<const config::CommandGrant*>> check_command(
    const config::GrantTable& table, std::string_view command, const RequestSender& sender);

}  // namespace config
