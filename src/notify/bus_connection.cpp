#include "notify/bus_connection.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "glib/error_owner.h"
#include "glib/variant_owner.h"
#include "notify/bus_step.h"

namespace notify {

void bus_step_finished(GObject*, GAsyncResult* result, gpointer step) {
  static_cast<BusStep*>(step)->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean cancel_bus_step(gpointer cancellable) {
  g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
  return G_SOURCE_REMOVE;
}

namespace {

// Set when the connection is gone. Shared with the weak reference, which may
// fire on another thread, and freed by whichever side lets go last.
struct Finalized {
  GMainContext* context;  // kept alive by the connection until it is gone
  std::atomic<bool> done{false};
  std::atomic<int> holders{2};
};

void let_go(Finalized* finalized) {
  if (--finalized->holders == 0) delete finalized;
}

void note_finalized(gpointer data, GObject*) {
  auto* finalized = static_cast<Finalized*>(data);
  finalized->done = true;
  g_main_context_wakeup(finalized->context);
  let_go(finalized);
}

gboolean note_timeout(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

// Closing first makes sure the socket is shut by the time the caller goes on.
// GDBus then announces the close on the context the connection was made on
// and lets go of the connection from its own threads: until all of that has
// run here, the context and what is queued on it would keep each other, and a
// descriptor, for good.
void release_bus_connection(GMainContext* context, glib::ObjectOwner<GDBusConnection> connection,
                            std::chrono::milliseconds limit) {
  run_bus_step(
      context, limit,
      [&](GCancellable* cancel, BusStep* step) {
        g_dbus_connection_close(connection.get(), cancel, bus_step_finished, step);
      },
      [&](GAsyncResult* result) {
        return g_dbus_connection_close_finish(connection.get(), result, nullptr);
      });

  auto* finalized = new Finalized{context};
  g_object_weak_ref(G_OBJECT(connection.get()), note_finalized, finalized);
  connection.reset();
  bool timed_out = false;
  GSourceOwner timer(g_timeout_source_new(static_cast<guint>(limit.count())));
  g_source_set_callback(timer.get(), note_timeout, &timed_out, nullptr);
  g_source_attach(timer.get(), context);
  while (!finalized->done && !timed_out) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer.get());
  let_go(finalized);
  while (g_main_context_iteration(context, FALSE)) {
  }
}

glib::ObjectOwner<GDBusConnection> open_bus_connection(GMainContext* context,
                                                       const std::string& bus_address,
                                                       std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  glib::ErrorOwner error;
  auto connection = run_bus_step(
      context, limit,
      [&](GCancellable* cancel, BusStep* step) {
        g_dbus_connection_new_for_address(bus_address.c_str(),
                                          G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr,
                                          cancel, bus_step_finished, step);
      },
      [&](GAsyncResult* result) {
        return glib::adopt_object(g_dbus_connection_new_for_address_finish(result, error.out()));
      });
  if (!connection) return connection;

  const auto left =
      std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 deadline - std::chrono::steady_clock::now()));
  glib::VariantOwner name = run_bus_step(
      context, left,
      [&](GCancellable* cancel, BusStep* step) {
        g_dbus_connection_call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "Hello", nullptr, G_VARIANT_TYPE("(s)"),
                               G_DBUS_CALL_FLAGS_NONE, static_cast<int>(left.count()), cancel,
                               bus_step_finished, step);
      },
      [&](GAsyncResult* result) {
        return glib::VariantOwner(
            g_dbus_connection_call_finish(connection.get(), result, error.out()));
      });
  if (!name) {
    release_bus_connection(context, std::move(connection), limit);
    return {};
  }
  return connection;
}

}  // namespace notify
