#include "notify/launcher_entry.h"

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "config/identity.h"
#include "notify/bus_connection.h"
#include "notify/bus_step.h"
#include "notify/session_bus_address.h"

namespace notify {
namespace {

constexpr std::chrono::milliseconds CONNECT_LIMIT{10'000};
// The process ends right after the last signal: long enough to write one
// message to a live bus, short enough that a hung one cannot hold the exit.
constexpr std::chrono::milliseconds EXIT_FLUSH_LIMIT{2'000};

// Docks read only the interface, the member and the application URI; the
// path is ours to choose.
constexpr const char* OBJECT_PATH = "/com/vidrana/desktop/LauncherEntry";
constexpr const char* INTERFACE = "com.canonical.Unity.LauncherEntry";

struct LauncherEntry {
  // Held while connecting, so that one thread at a time runs `context`.
  std::mutex connecting;
  GMainContext* context = g_main_context_new();  // the connection reports here
  // Guards what follows; never held while connecting, so the exit never waits
  // for a bus that does not answer.
  std::mutex mutex;
  GDBusConnection* connection = nullptr;  // ours; kept for the life of the process
  bool published = false;
  bool ended = false;
};

LauncherEntry& launcher_entry() {
  // Never freed, so that no static teardown races the poller thread.
  static auto* entry = new LauncherEntry;
  return *entry;
}

// With the entry's mutex held.
void emit_update(GDBusConnection* connection, const LauncherCount& count) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count.visible));
  const std::string uri = launcher_application_uri();
  g_dbus_connection_emit_signal(connection, nullptr, OBJECT_PATH, INTERFACE, "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
}

bool usable(GDBusConnection* connection) {
  return connection != nullptr && !g_dbus_connection_is_closed(connection);
}

}  // namespace

std::string launcher_application_uri() {
  return "application://" + std::string(APPLICATION_IDENTIFIER) + ".desktop";
}

void publish_launcher_count(const LauncherCount& count) {
  LauncherEntry& entry = launcher_entry();
  {
    std::lock_guard lock(entry.mutex);
    if (entry.ended) return;
    if (usable(entry.connection)) {
      emit_update(entry.connection, count);
      entry.published = true;
      return;
    }
  }

  // The first call, or the bus has closed our connection.
  std::lock_guard connecting(entry.connecting);
  g_main_context_push_thread_default(entry.context);
  const std::string address = session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                  std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
  auto connection = open_bus_connection(entry.context, address, CONNECT_LIMIT);
  GDBusConnection* closed = nullptr;
  if (connection) {
    std::lock_guard lock(entry.mutex);
    if (!entry.ended) {
      closed = std::exchange(entry.connection, connection.release());
      emit_update(entry.connection, count);
      entry.published = true;
    }
  }
  if (closed != nullptr) g_object_unref(closed);
  connection.reset();
  // What a closed connection left queued here goes now, and the connection with it.
  while (g_main_context_iteration(entry.context, FALSE)) {
  }
  g_main_context_pop_thread_default(entry.context);
}

void hide_launcher_count_at_exit() {
  LauncherEntry& entry = launcher_entry();
  std::lock_guard lock(entry.mutex);
  entry.ended = true;
  if (!entry.published || !usable(entry.connection)) return;
  emit_update(entry.connection, LauncherCount{0, false});

  ContextOwner context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  run_bus_step(
      context.get(), EXIT_FLUSH_LIMIT,
      [&](GCancellable* cancel, BusStep* step) {
        g_dbus_connection_flush(entry.connection, cancel, bus_step_finished, step);
      },
      [&](GAsyncResult* result) {
        return g_dbus_connection_flush_finish(entry.connection, result, nullptr);
      });
  g_main_context_pop_thread_default(context.get());
}

}  // namespace notify
