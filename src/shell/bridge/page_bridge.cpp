#include "shell/bridge/page_bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/worker_pool.h"
#include "config/permission_check.h"
#include "glib/bytes_owner.h"
#include "glib/object_owner.h"
#include "glib/string_owner.h"
#include "shell/app/main_thread.h"
#include "shell/bridge/bridge_scripts.h"
#include "shell/webkit_owners.h"

namespace shell {

namespace {

// The native end lives in a script world of our own. Only the relay script,
// injected into that world in the top-level document, can reach it: neither
// the page's own scripts nor any frame's scripts see the handler.
constexpr const char* BRIDGE_WORLD = "vidrana-bridge";
constexpr const char* BRIDGE_HANDLER = "bridgeRequest";

// The script with the bridge's names, the commands open to remote content and
// the local origin in place of its placeholders.
std::string with_names(std::string_view script,
                       const std::vector<std::string>& open_to_remote_content) {
  std::string text(script);
  auto substitute = [&](std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  };
  substitute("@OBJECT@", PAGE_BRIDGE_OBJECT);
  substitute("@FLAG@", PAGE_DESKTOP_FLAG);
  substitute("@HANDLER@", BRIDGE_HANDLER);
  substitute("@REMOTE_COMMANDS@", nlohmann::json(open_to_remote_content).dump());
  substitute("@LOCAL_ORIGIN@", nlohmann::json(config::LOCAL_CONTENT_ORIGIN).dump());
  return text;
}

// In the top-level document of every page, or, given an address pattern, only
// of the pages whose address it matches.
void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source,
                          const char* world, const std::string* only_at = nullptr) {
  const char* const allow_list[] = {only_at != nullptr ? only_at->c_str() : nullptr, nullptr};
  const char* const* allowed = only_at != nullptr ? allow_list : nullptr;
  UserScriptOwner script(
      world == nullptr
          ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             allowed, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

struct BridgeState {
  const ApplicationState* app;
  PageSender sender;
};

void free_bridge_state(gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); }

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return std::nullopt;
  auto property = glib::adopt_object(jsc_value_object_get_property(object, name));
  if (!jsc_value_is_string(property.get())) return std::nullopt;
  // With its length: a NUL inside the page's string must not cut it short.
  glib::BytesOwner bytes(jsc_value_to_string_as_bytes(property.get()));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data != nullptr ? data : "", size);
}

std::string arguments_json(JSCValue* message) {
  auto arguments = glib::adopt_object(jsc_value_object_get_property(message, "args"));
  glib::StringOwner json(jsc_value_to_json(arguments.get(), 0));
  return json ? std::string(json.get()) : std::string("null");
}

const base::RequestHandler* find_handler(const std::vector<base::Plugin>& plugins,
                                         std::string_view command) {
  constexpr std::string_view prefix = "plugin:";
  if (command.substr(0, prefix.size()) != prefix) return nullptr;
  std::string_view rest = command.substr(prefix.size());
  std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return nullptr;
  std::string_view plugin_name = rest.substr(0, bar);
  std::string operation(rest.substr(bar + 1));
  for (const base::Plugin& plugin : plugins) {
    if (plugin.name != plugin_name) continue;
    auto found = plugin.handlers.find(operation);
    return found != plugin.handlers.end() ? &found->second : nullptr;
  }
  return nullptr;
}

// A handler's answer on its way back to the main thread, where the reply and
// the context are used and released.
struct PendingAnswer {
  ScriptMessageReplyOwner reply;
  glib::ObjectOwner<JSCContext> context;
  base::Result<std::string> answer;
};

void send_answer(const PendingAnswer& pending) {
  if (!pending.answer.ok()) {
    webkit_script_message_reply_return_error_message(pending.reply.get(),
                                                     pending.answer.error().description.c_str());
    return;
  }
  auto value = glib::adopt_object(
      jsc_value_new_from_json(pending.context.get(), pending.answer.value().c_str()));
  if (!value) {
    webkit_script_message_reply_return_error_message(pending.reply.get(),
                                                     "the command's answer is not valid JSON");
    return;
  }
  webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

gboolean on_bridge_request(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  std::optional<std::string> command = string_property(message, "command");
  if (!command) {
    webkit_script_message_reply_return_error_message(reply, "malformed bridge request");
    return TRUE;
  }

  // Who sent it is what the native side knows, never what the message says.
  config::RequestSender sender = state->sender();
  auto verdict =
      config::check_command(state->app->configuration->permissions.grants, *command, sender);
  if (!verdict.ok()) {
    webkit_script_message_reply_return_error_message(reply, verdict.error().description.c_str());
    return TRUE;
  }

  const base::RequestHandler* handler = find_handler(state->app->plugins, *command);
  if (handler == nullptr) {
    std::string text = "Command " + *command + " has no handler";
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return TRUE;
  }

  std::size_t bar = command->find('|');
  base::PageRequest request{command->substr(bar + 1), arguments_json(message)};
  auto pending = std::make_shared<PendingAnswer>(
      PendingAnswer{ScriptMessageReplyOwner(webkit_script_message_reply_ref(reply)),
                    glib::take_object(jsc_value_get_context(message)), base::Error{""}});
  // Handlers may block; they run on the worker pool and answer on the main
  // thread, where the web view lives. The worker hands its only reference on,
  // so the reply and the context are released on the main thread too.
  base::spawn_task([run = *handler, request = std::move(request), pending]() mutable {
    pending->answer = run(request);
    post_to_main([pending = std::move(pending)] { send_answer(*pending); });
  });
  return TRUE;
}

}  // namespace

bool is_unserved_local_address(const char* uri) {
  return uri != nullptr && std::holds_alternative<config::LocalContent>(
                               config::content_origin_of(std::string_view(uri)));
}

void install_page_bridge(WebKitUserContentManager* manager, const ApplicationState& app,
                         PageSender sender) {
  auto* state = new BridgeState{&app, std::move(sender)};

  std::string signal = std::string("script-message-with-reply-received::") + BRIDGE_HANDLER;
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_bridge_request), state,
                        free_bridge_state, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, BRIDGE_HANDLER,
                                                                         BRIDGE_WORLD);

  // In this order at document start: the relay, the page's bridge, then the
  // plugins' scripts, which may use the bridge at once.
  // The page's bridge refuses by itself what no grant opens to remote content.
  // With nothing open to it, only local content can be allowed anything, and
  // only its pages get the relay: the others are spared a script world, and
  // the native end is out of their reach altogether.
  const std::vector<std::string> open_to_remote_content =
      config::commands_open_to_remote_content(app.configuration->permissions.grants);
  const std::string local_pages = std::string(config::LOCAL_CONTENT_ORIGIN) + "/*";
  add_top_frame_script(manager, with_names(BRIDGE_RELAY_SCRIPT, open_to_remote_content),
                       BRIDGE_WORLD, open_to_remote_content.empty() ? &local_pages : nullptr);
  add_top_frame_script(manager, with_names(BRIDGE_PAGE_SCRIPT, open_to_remote_content), nullptr);
  for (const base::Plugin& plugin : app.plugins) {
    if (!plugin.page_script.empty()) add_top_frame_script(manager, plugin.page_script, nullptr);
  }
}

}  // namespace shell
