#include "notify/send_notify_request.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "glib/error_owner.h"
#include "glib/free_with.h"
#include "glib/object_owner.h"
#include "glib/variant_owner.h"
#include "notify/bus_string.h"

namespace notify {
namespace {

using ContextOwner =
    std::unique_ptr<GMainContext, glib::FreeWith<GMainContext, g_main_context_unref>>;
using SourceOwner = std::unique_ptr<GSource, glib::FreeWith<GSource, g_source_unref>>;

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

// One asynchronous step of the exchange, run on a main context private to the
// task: the step's callback lands here, and a timer cancels the step when it
// outlasts its limit. The wait always ends with the callback, which GIO runs
// promptly once cancelled, so nothing is left pending on the context.
struct Step {
  GAsyncResult* result = nullptr;
};

void step_finished(GObject*, GAsyncResult* result, gpointer data) {
  auto* step = static_cast<Step*>(data);
  step->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean cancel_step(gpointer data) {
  g_cancellable_cancel(static_cast<GCancellable*>(data));
  return G_SOURCE_REMOVE;
}

// Starts one step, waits for it and finishes it. The step's result goes as
// soon as it is finished: it holds the connection, which must be able to go.
template <typename Start, typename Finish>
auto run_step(GMainContext* context, std::chrono::milliseconds limit, Start start, Finish finish) {
  auto cancellable = glib::adopt_object(g_cancellable_new());
  Step step;
  SourceOwner timer(g_timeout_source_new(static_cast<guint>(limit.count())));
  g_source_set_callback(timer.get(), cancel_step, cancellable.get(), nullptr);
  g_source_attach(timer.get(), context);
  start(cancellable.get(), &step);
  while (step.result == nullptr) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer.get());
  auto result = glib::adopt_object(step.result);
  return finish(result.get());
}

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

// Closes the connection and waits, at most `limit` each, for the close and for
// the connection to be gone. Closing first makes sure the socket is shut by
// the time the task ends. GDBus then announces the close on the context the
// connection was made on, ours, and lets go of the connection from its own
// threads: until all of that has run here, the context and what is queued on
// it would keep each other, and a descriptor, for good.
void release_connection(GMainContext* context, glib::ObjectOwner<GDBusConnection> connection,
                        std::chrono::milliseconds limit) {
  run_step(
      context, limit,
      [&](GCancellable* cancel, Step* step) {
        g_dbus_connection_close(connection.get(), cancel, step_finished, step);
      },
      [&](GAsyncResult* result) {
        return g_dbus_connection_close_finish(connection.get(), result, nullptr);
      });

  auto* finalized = new Finalized{context};
  g_object_weak_ref(G_OBJECT(connection.get()), note_finalized, finalized);
  connection.reset();
  bool timed_out = false;
  SourceOwner timer(g_timeout_source_new(static_cast<guint>(limit.count())));
  g_source_set_callback(timer.get(), note_timeout, &timed_out, nullptr);
  g_source_attach(timer.get(), context);
  while (!finalized->done && !timed_out) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer.get());
  let_go(finalized);
  while (g_main_context_iteration(context, FALSE)) {
  }
}

}  // namespace

SendOutcome send_notify_request(const NotifyRequest& request, const std::string& bus_address,
                                const SendLimits& limits) {
  ContextOwner context(g_main_context_new());
  // Asynchronous calls made from here report to the thread's default context.
  g_main_context_push_thread_default(context.get());

  // Connecting and authenticating, then registering on the bus with "Hello",
  // which we send ourselves: GDBus's own registration waits for its answer
  // without a way to cancel it. A bus that accepts and never speaks is given
  // up on at the limit, in whichever step it stalls.
  const auto deadline = std::chrono::steady_clock::now() + limits.connect;
  glib::ErrorOwner error;
  auto connection = run_step(
      context.get(), limits.connect,
      [&](GCancellable* cancel, Step* step) {
        g_dbus_connection_new_for_address(bus_address.c_str(),
                                          G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr,
                                          cancel, step_finished, step);
      },
      [&](GAsyncResult* result) {
        return glib::adopt_object(g_dbus_connection_new_for_address_finish(result, error.out()));
      });
  if (!connection) {
    g_main_context_pop_thread_default(context.get());
    return SendOutcome::NotConnected;
  }
  const auto left =
      std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 deadline - std::chrono::steady_clock::now()));
  glib::VariantOwner name = run_step(
      context.get(), left,
      [&](GCancellable* cancel, Step* step) {
        g_dbus_connection_call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "Hello", nullptr, G_VARIANT_TYPE("(s)"),
                               G_DBUS_CALL_FLAGS_NONE, static_cast<int>(left.count()), cancel,
                               step_finished, step);
      },
      [&](GAsyncResult* result) {
        return glib::VariantOwner(
            g_dbus_connection_call_finish(connection.get(), result, error.out()));
      });
  if (!name) {
    release_connection(context.get(), std::move(connection), limits.connect);
    g_main_context_pop_thread_default(context.get());
    return SendOutcome::NotConnected;
  }

  // The id in the reply is not kept: we never replace or close a notification.
  glib::VariantOwner reply = run_step(
      context.get(), limits.reply,
      [&](GCancellable* cancel, Step* step) {
        g_dbus_connection_call(connection.get(), "org.freedesktop.Notifications",
                               "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               "Notify", notify_arguments(request), G_VARIANT_TYPE("(u)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START,
                               static_cast<int>(limits.reply.count()), cancel, step_finished, step);
      },
      [&](GAsyncResult* result) {
        return glib::VariantOwner(
            g_dbus_connection_call_finish(connection.get(), result, error.out()));
      });
  const SendOutcome outcome = reply ? SendOutcome::Sent : SendOutcome::CallFailed;

  release_connection(context.get(), std::move(connection), limits.connect);
  g_main_context_pop_thread_default(context.get());
  return outcome;
}

}  // namespace notify
