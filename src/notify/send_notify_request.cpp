/*
 * Runs one complete Notify exchange on the calling thread. A private main context becomes the
 * thread's default, a connection is opened on it, the call runs as a bus step, and the connection
 * is released before the context is popped. That order matters because GDBus reports to the
 * context that was the default when an operation began.
 */
#include "notify/send_notify_request.h"

#include <gio/gio.h>

#include <chrono>
#include <utility>

#include "glib/error_owner.h"
#include "glib/variant_owner.h"
#include "notify/bus_connection.h"
#include "notify/bus_step.h"
#include "notify/bus_string.h"

namespace notify {
namespace {

// Returns a floating reference, which g_dbus_connection_call takes over, so nothing here unrefs
// it.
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

SendOutcome send_notify_request(const NotifyRequest& request, const std::string& bus_address,
                                const SendLimits& limits) {
  ContextOwner context(g_main_context_new());
  // Asynchronous calls made from here report to the thread's default context.
  g_main_context_push_thread_default(context.get());

  auto connection = open_bus_connection(context.get(), bus_address, limits.connect);
  if (!connection) {
    g_main_context_pop_thread_default(context.get());
    return SendOutcome::NotConnected;
  }

  // The id in the reply is not kept: we never replace or close a notification.
  glib::ErrorOwner error;
  // The reply limit applies twice, as GDBus's own call timeout and as the timer that cancels the
  // step; either one leaves the reply empty.
  glib::VariantOwner reply = run_bus_step(
      context.get(), limits.reply,
      [&](GCancellable* cancel, BusStep* step) {
        // With NO_AUTO_START the bus does not launch a notification service that is not running;
        // the call fails instead.
        g_dbus_connection_call(
            connection.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "Notify", notify_arguments(request),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
            static_cast<int>(limits.reply.count()), cancel, bus_step_finished, step);
      },
      [&](GAsyncResult* result) {
        return glib::VariantOwner(
            g_dbus_connection_call_finish(connection.get(), result, error.out()));
      });
  const SendOutcome outcome = reply ? SendOutcome::Sent : SendOutcome::CallFailed;

  // Needs the context still pushed and alive, since it iterates that context while waiting for the
  // close.
  release_bus_connection(context.get(), std::move(connection), limits.connect);
  g_main_context_pop_thread_default(context.get());
  return outcome;
}

}  // namespace notify
