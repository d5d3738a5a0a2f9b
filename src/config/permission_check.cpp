/*
 * Decides from a grant table whether a sender may run a command. The content's URI is first sorted
 * into local or remote; check_command then looks for a deny entry with a matching origin and,
 * finding none, gathers the allow grants whose origin and labels both fit. Nothing is kept between
 * calls.
 */
#include "config/permission_check.h"

#include <fnmatch.h>

#include <algorithm>

namespace config {

namespace {

bool glob_matches(const std::string& pattern, const std::string& text) {
  // The matcher reads C strings: with a NUL byte inside, it would judge only
  // what comes before it. Neither labels nor URLs hold one, so nothing does.
  if (pattern.find('\0') != std::string::npos || text.find('\0') != std::string::npos) {
    return false;
  }
  return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

bool any_glob_matches(const std::vector<std::string>& patterns, const std::string& text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, text); });
}

bool origin_matches(const config::CommandGrant& grant, const ContentOrigin& origin) {
  if (grant.origin == config::GrantOrigin::Local) {
    return std::holds_alternative<LocalContent>(origin);
  }
  const auto* remote = std::get_if<RemoteContent>(&origin);
  return remote != nullptr && glob_matches(grant.remote_url_pattern, remote->url);
}

bool labels_match(const config::CommandGrant& grant, const RequestSender& sender) {
  // One matching label is enough. A grant with both pattern lists empty matches no sender, since
  // any_of over an empty list is false.
  return any_glob_matches(grant.webview_patterns, sender.webview_label) ||
         any_glob_matches(grant.window_patterns, sender.window_label);
}

}  // namespace

ContentOrigin content_origin_of(std::optional<std::string_view> committed_uri) {
  if (!committed_uri) return RemoteContent{};
  std::string_view uri = *committed_uri;
  // A plain prefix is not enough: "vidrana-app://localhost.example" and
  // "vidrana-app://localhost:8080" are other origins.
  if (uri.substr(0, LOCAL_CONTENT_ORIGIN.size()) == LOCAL_CONTENT_ORIGIN) {
    std::string_view rest = uri.substr(LOCAL_CONTENT_ORIGIN.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
      return LocalContent{};
    }
  }
  return RemoteContent{std::string(uri)};
}

std::string refusal_text(std::string_view command) {
  std::string text = "Command ";
  for (char c : command) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control(byte)) {
      constexpr char HEX[] = "0123456789abcdef";
      text += "\\u00";
      text += HEX[byte >> 4];
      text += HEX[byte & 0xf];
    } else {
      text += c;
    }
  }
  text += " not allowed by ACL";
  return text;
}

std::vector<std::string> commands_open_to_remote_content(const config::GrantTable& table) {
  std::vector<std::string> commands;
  // The map is walked in key order, so the result is sorted by name and holds a command once
  // however many remote grants it has.
  for (const auto& [command, grants] : table.allow) {
    if (std::any_of(grants.begin(), grants.end(), [](const config::CommandGrant& grant) {
          return grant.origin == config::GrantOrigin::Remote;
        })) {
      commands.push_back(command);
    }
  }
  return commands;
}

base::Result<std::vector<const config::CommandGrant*>> check_command(
    const config::GrantTable& table, std::string_view command, const RequestSender& sender) {
  // No command name holds one; C APIs further on would cut the name at a NUL.
  if (std::any_of(command.begin(), command.end(),
                  [](char c) { return is_control(static_cast<unsigned char>(c)); })) {
    return base::Error{refusal_text(command)};
  }
  if (auto denied = table.deny.find(command); denied != table.deny.end()) {
    for (const config::CommandGrant& grant : denied->second) {
      // Labels play no part in a denial: a deny entry with a matching origin refuses the command
      // in every window, even if the entry carries label patterns.
      if (origin_matches(grant, sender.origin)) return base::Error{refusal_text(command)};
    }
  }

  std::vector<const config::CommandGrant*> allowing;
  if (auto allowed = table.allow.find(command); allowed != table.allow.end()) {
    for (const config::CommandGrant& grant : allowed->second) {
      if (origin_matches(grant, sender.origin) && labels_match(grant, sender)) {
        // The result points into table.allow, so the table must outlive it and its grant lists
        // must stay unchanged while it is in use.
        allowing.push_back(&grant);
      }
    }
  }
  if (allowing.empty()) return base::Error{refusal_text(command)};
  return allowing;
}

}  // namespace config
