#include "notify/launcher_entry.h"

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <utility>

#include "base/worker_pool.h"
#include "config/identity.h"
#include "glib/object_owner.h"
#include "notify/bus_connection.h"
#include "notify/bus_step.h"
#include "notify/kept_connection.h"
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
  // The latest download progress, sent by whichever worker comes next.
  LauncherProgress progress;
  bool progress_published = false;
  bool ended = false;
};

// Adds this signal's properties, with the entry's mutex held.
using Properties = std::function<void(LauncherEntry&, GVariantBuilder*)>;

LauncherEntry& launcher_entry() {
  // Never freed, so that no static teardown races the poller thread.
  static auto* entry = new LauncherEntry;
  return *entry;
}

void add_count(GVariantBuilder* properties, const LauncherCount& count) {
  g_variant_builder_add(properties, "{sv}", "count", g_variant_new_int64(count.count));
  g_variant_builder_add(properties, "{sv}", "count-visible", g_variant_new_boolean(count.visible));
}

void add_progress(GVariantBuilder* properties, const LauncherProgress& progress) {
  g_variant_builder_add(properties, "{sv}", "progress", g_variant_new_double(progress.fraction));
  g_variant_builder_add(properties, "{sv}", "progress-visible",
                        g_variant_new_boolean(progress.visible));
}

// With the entry's mutex held.
void emit_update(LauncherEntry& entry, const Properties& add) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  add(entry, &properties);
  GDBusConnection* connection = entry.connection;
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

namespace {

// Sends one Update on the kept connection, connecting first where needed;
// with no properties, only connects.
void publish(const Properties& add) {
  LauncherEntry& entry = launcher_entry();
  {
    std::lock_guard lock(entry.mutex);
    if (entry.ended) return;
    if (usable(entry.connection)) {
      if (add) emit_update(entry, add);
      return;
    }
  }

  // The first call, or the bus has closed our connection.
  std::lock_guard connecting(entry.connecting);
  g_main_context_push_thread_default(entry.context);
  const std::string address = session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                  std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
  auto connection = open_bus_connection(entry.context, address, CONNECT_LIMIT);
  glib::ObjectOwner<GDBusConnection> closed;
  if (connection) {
    std::lock_guard lock(entry.mutex);
    if (!entry.ended) {
      closed = glib::adopt_object(std::exchange(entry.connection, connection.release()));
      if (add) emit_update(entry, add);
    }
  }
  closed.reset();
  connection.reset();
  // What a closed connection left queued here goes now, and the connection with it.
  while (g_main_context_iteration(entry.context, FALSE)) {
  }
  g_main_context_pop_thread_default(entry.context);
}

}  // namespace

void publish_launcher_count(const LauncherCount& count) {
  publish([count](LauncherEntry& entry, GVariantBuilder* properties) {
    add_count(properties, count);
    entry.published = true;
  });
}

void publish_launcher_progress(const LauncherProgress& progress) {
  LauncherEntry& entry = launcher_entry();
  {
    std::lock_guard lock(entry.mutex);
    if (entry.ended) return;
    entry.progress = progress;
  }
  // Read when sent, under the mutex: the last signal out has the last progress.
  base::spawn_task([] {
    publish([](LauncherEntry& sending, GVariantBuilder* properties) {
      add_progress(properties, sending.progress);
      sending.progress_published = true;
    });
  });
}

glib::ObjectOwner<GDBusConnection> kept_bus_connection() {
  // No properties: connects where needed and sends nothing.
  publish(Properties{});
  LauncherEntry& entry = launcher_entry();
  std::lock_guard lock(entry.mutex);
  if (entry.ended || !usable(entry.connection)) return {};
  return glib::take_object(entry.connection);
}

void hide_launcher_count_at_exit() {
  LauncherEntry& entry = launcher_entry();
  std::lock_guard lock(entry.mutex);
  entry.ended = true;
  if ((!entry.published && !entry.progress_published) || !usable(entry.connection)) return;
  emit_update(entry, [](LauncherEntry& ended, GVariantBuilder* properties) {
    if (ended.published) add_count(properties, LauncherCount{0, false});
    if (ended.progress_published) add_progress(properties, LauncherProgress{0, false});
  });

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
