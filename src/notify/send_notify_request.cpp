#include "notify/send_notify_request.h"

#include <gio/gio.h>

#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "glib/variant_owner.h"
#include "notify/bus_string.h"

namespace notify {
namespace {

// Long enough for any live notification server, short enough that a hung one
// cannot hold a pool worker for ever; the usual D-Bus default.
constexpr int NOTIFY_REPLY_TIMEOUT_MS = 25'000;

GVariant* notify_arguments(const NotifyRequest& request) {
  const std::string app_name = to_bus_string(request.app_name);
  const std::string app_icon = to_bus_string(request.app_icon);
  const std::string summary = to_bus_string(request.summary);
  const std::string body = to_bus_string(request.body);
  // g_variant_new copies the strings, so the locals may go once it returns.
  return g_variant_new(
      "(susss@as@a{sv}i)", app_name.c_str(), request.replaces_id, app_icon.c_str(), summary.c_str(),
      body.c_str(), g_variant_new_array(G_VARIANT_TYPE("s"), nullptr, 0),
      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), request.expire_timeout);
}

}  // namespace

SendOutcome send_notify_request(const NotifyRequest& request, const std::string& bus_address) {
  const auto flags =
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  glib::ErrorOwner error;
  auto connection = glib::adopt_object(g_dbus_connection_new_for_address_sync(
      bus_address.c_str(), flags, nullptr, nullptr, error.out()));
  if (!connection) return SendOutcome::NotConnected;

  // The id in the reply is not kept: we never replace or close a notification.
  glib::VariantOwner reply(g_dbus_connection_call_sync(
      connection.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify", notify_arguments(request), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, NOTIFY_REPLY_TIMEOUT_MS, nullptr, error.out()));
  const SendOutcome outcome = reply ? SendOutcome::Sent : SendOutcome::CallFailed;

  // Close before the owner drops the reference, so that the socket is closed
  // by the time the task ends and not later, whenever GDBus's own thread gets
  // to it.
  g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
  return outcome;
}

}  // namespace notify
