/*
 * Runs a std::function on a new pthread, either detached or joined by the caller. The three public
 * functions share one helper, which returns pthread_create's error code and leaves it to them to
 * report the refusal or abort. The work moves to the heap so that it outlives the starting call;
 * the new thread then owns it, or the helper deletes it if no thread was created.
 */
#include "base/thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/fatal.h"

namespace base {
namespace {

void* run_work_cb(void* data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return nullptr;
}

// pthread rather than std::thread: it is the only one of the two that can set
// a thread's stack size, and one mechanism serves every thread.
int start_thread(std::function<void()> work, std::size_t stack_bytes, pthread_t& thread) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 0 keeps the default stack size.
  if (stack_bytes != 0) pthread_attr_setstacksize(&attributes, stack_bytes);
  auto* owned = new std::function<void()>(std::move(work));
  int error = pthread_create(&thread, &attributes, run_work_cb, owned);
  pthread_attr_destroy(&attributes);
  if (error != 0) delete owned;
  return error;
}

}  // namespace

bool try_start_detached_thread(std::function<void()> work) {
  pthread_t thread;
  if (start_thread(std::move(work), 0, thread) != 0) return false;
  pthread_detach(thread);
  return true;
}

void start_detached_thread(std::function<void()> work) {
  pthread_t thread;
  int error = start_thread(std::move(work), 0, thread);
  // The code is passed on because pthread_create returns its error and does not set errno.
  if (error != 0) fatal_error(std::string("failed to spawn thread: ") + std::strerror(error));
  pthread_detach(thread);
}

void run_on_thread_and_wait(std::function<void()> work, std::size_t stack_bytes) {
  pthread_t thread;
  int error = start_thread(std::move(work), stack_bytes, thread);
  if (error != 0) {
    // Shifting by 20 turns bytes into whole MiB, rounded down: 8388608 prints as 8.
    fatal_error("unable to create thread with " + std::to_string(stack_bytes >> 20) +
                "MiB stack: " + std::strerror(error));
  }
  // Because of this join, the work may refer to the caller's local variables.
  pthread_join(thread, nullptr);
}

}  // namespace base
