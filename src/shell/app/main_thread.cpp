/*
 * Remembers one thread's id and compares callers with it, so that work either runs on the spot or
 * is handed to the default main context, which runs it once and then frees it.
 */
#include "shell/app/main_thread.h"

#include <glib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace shell {
namespace {

// Until mark_main_thread stores an id here, it matches no running thread.
std::atomic<std::thread::id> main_thread_id;

gboolean run_work_cb(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_work_cb(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> work) {
  if (on_main_thread()) {
    work();
    return;
  }
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_work_cb,
                             new std::function<void()>(std::move(work)), free_work_cb);
}

}  // namespace shell
