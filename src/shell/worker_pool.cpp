#include "shell/worker_pool.h"

#include <glib.h>

#include <memory>

#include "shell/fatal.h"

namespace shell {
namespace {

// Enough for a burst of notifications to go out side by side, small enough
// that tasks stuck on a hung peer cannot multiply threads without end.
constexpr int MAX_WORKERS = 4;

void run_task_cb(gpointer data, gpointer /*pool_data*/) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  (*task)();
}

GThreadPool* shared_pool() {
  // Created on first use and never freed, so that static teardown at exit
  // cannot race a worker that is still running.
  static GThreadPool* pool = [] {
    GError* error = nullptr;
    GThreadPool* created = g_thread_pool_new(run_task_cb, nullptr, MAX_WORKERS, FALSE, &error);
    if (created == nullptr) {
      fatal_error(std::string("failed to create the worker pool: ") +
                  (error != nullptr ? error->message : "unknown error"));
    }
    return created;
  }();
  return pool;
}

}  // namespace

void spawn_task(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  GError* error = nullptr;
  if (!g_thread_pool_push(shared_pool(), boxed, &error)) {
    // Only a thread that cannot be started fails here; the task is dropped.
    delete boxed;
    g_clear_error(&error);
  }
}

}  // namespace shell
