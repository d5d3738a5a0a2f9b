#include "notify/action_notice.h"

#include <gio/gio.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "base/worker_pool.h"
#include "config/identity.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "glib/variant_owner.h"
#include "notify/bus_string.h"
#include "notify/executable_name.h"
#include "notify/kept_connection.h"
#include "notify/notify_request.h"

namespace notify {
namespace {

constexpr const char* SERVER = "org.freedesktop.Notifications";
constexpr const char* SERVER_PATH = "/org/freedesktop/Notifications";
// A server that does not answer in time shows nothing of ours.
constexpr int NOTIFY_CALL_TIMEOUT_MS = 10'000;

struct Notice {
  // The unique name of the server that showed it: only it speaks for it.
  std::string server;
  NoticeActionHandler handler;
};

struct Notices {
  std::mutex mutex;
  // The notices sent here that are still up, by the server's id.
  std::map<std::uint32_t, Notice> shown;
  // The connection our signal subscription is on.
  glib::ObjectOwner<GDBusConnection> subscribed;
};

Notices& notices() {
  // Never freed, so that no static teardown races a worker.
  static auto* shared = new Notices;
  return *shared;
}

// The handler of our notice `id`, when `sender` is the server that showed it.
NoticeActionHandler handler_of(std::uint32_t id, const char* sender) {
  Notices& shared = notices();
  std::lock_guard lock(shared.mutex);
  auto found = shared.shown.find(id);
  if (found == shared.shown.end() || sender == nullptr || found->second.server != sender) {
    return {};
  }
  return found->second.handler;
}

void forget(std::uint32_t id, const char* sender) {
  Notices& shared = notices();
  std::lock_guard lock(shared.mutex);
  auto found = shared.shown.find(id);
  if (found != shared.shown.end() && sender != nullptr && found->second.server == sender) {
    shared.shown.erase(found);
  }
}

// In the default main context. Only the server that showed a notice of ours
// is heeded about it.
void server_signal_cb(GDBusConnection* /*connection*/, const gchar* sender, const gchar* /*path*/,
                      const gchar* /*interface*/, const gchar* signal, GVariant* parameters,
                      gpointer /*data*/) {
  if (std::strcmp(signal, "ActionInvoked") == 0 &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    std::uint32_t id = 0;
    const char* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    // Until the notice closes: a resident one may be used again.
    if (NoticeActionHandler handler = handler_of(id, sender)) handler(key);
  } else if (std::strcmp(signal, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t id = 0;
    std::uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    forget(id, sender);
  }
}

// On a worker, which has no context of its own: the signals are dispatched
// in the default main context. Our connection registered itself on the bus,
// so the bus is asked for the server's signals here rather than by GDBus.
void subscribe_once(GDBusConnection* connection) {
  Notices& shared = notices();
  {
    std::lock_guard lock(shared.mutex);
    if (shared.subscribed.get() == connection) return;
    shared.subscribed = glib::take_object(connection);
  }
  g_dbus_connection_signal_subscribe(connection, nullptr, SERVER, nullptr, SERVER_PATH, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, server_signal_cb, nullptr, nullptr);
  glib::ErrorOwner error;
  glib::VariantOwner added(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "AddMatch",
      g_variant_new("(s)",
                    "type='signal',interface='org.freedesktop.Notifications',"
                    "path='/org/freedesktop/Notifications'"),
      nullptr, G_DBUS_CALL_FLAGS_NONE, NOTIFY_CALL_TIMEOUT_MS, nullptr, error.out()));
}

void send(const NotifyRequest& request, const std::vector<NoticeAction>& actions,
          NoticeActionHandler handler) {
  glib::ObjectOwner<GDBusConnection> connection = kept_bus_connection();
  if (!connection) return;
  if (!actions.empty()) subscribe_once(connection.get());

  GVariantBuilder action_list;
  g_variant_builder_init(&action_list, G_VARIANT_TYPE("as"));
  for (const NoticeAction& action : actions) {
    g_variant_builder_add(&action_list, "s", to_bus_string(action.key).c_str());
    g_variant_builder_add(&action_list, "s", to_bus_string(action.label).c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(std::string(APPLICATION_IDENTIFIER).c_str()));
  const std::string app_name = to_bus_string(request.app_name);
  const std::string app_icon = to_bus_string(request.app_icon);
  const std::string summary = to_bus_string(request.summary);
  const std::string body = to_bus_string(request.body);
  glib::ObjectOwner<GDBusMessage> call =
      glib::adopt_object(g_dbus_message_new_method_call(SERVER, SERVER_PATH, SERVER, "Notify"));
  g_dbus_message_set_flags(call.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
  g_dbus_message_set_body(
      call.get(),
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), request.replaces_id, app_icon.c_str(),
                    summary.c_str(), body.c_str(), &action_list, &hints, request.expire_timeout));
  // The message, not a plain call: its reply names the server that answered.
  glib::ErrorOwner error;
  glib::ObjectOwner<GDBusMessage> reply =
      glib::adopt_object(g_dbus_connection_send_message_with_reply_sync(
          connection.get(), call.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, NOTIFY_CALL_TIMEOUT_MS,
          nullptr, nullptr, error.out()));
  if (!reply || g_dbus_message_get_message_type(reply.get()) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN ||
      actions.empty()) {
    return;
  }
  GVariant* answer = g_dbus_message_get_body(reply.get());  // the reply's
  const char* server = g_dbus_message_get_sender(reply.get());
  if (answer == nullptr || !g_variant_is_of_type(answer, G_VARIANT_TYPE("(u)")) ||
      server == nullptr) {
    return;
  }
  std::uint32_t id = 0;
  g_variant_get(answer, "(u)", &id);
  Notices& shared = notices();
  std::lock_guard lock(shared.mutex);
  shared.shown[id] = Notice{server, std::move(handler)};
}

}  // namespace

void deliver_notice_with_actions(NotificationContent content, std::vector<NoticeAction> actions,
                                 NoticeActionHandler handler) {
  NotifyRequest request = make_notify_request(std::move(content), running_executable_app_name());
  base::spawn_task(
      [request = std::move(request), actions = std::move(actions),
       handler = std::move(handler)]() mutable { send(request, actions, std::move(handler)); });
}

}  // namespace notify
