#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace shell {

// The one place where other threads meet the main loop. The main thread owns
// every window and web view; a worker never touches one itself, it posts work
// here.

// Remembers the calling thread as the one that runs the event loop.
void mark_main_thread();
bool on_main_thread();

// Queues the work on the main loop; runs it inline when already on the main
// thread. Returns at once. Work still queued when the process exits is
// dropped unrun.
void post_to_main(std::function<void()> work);

// Runs `start` on the main thread and waits, on the calling thread, for the
// answer that it (or a callback it arranged, later) hands to `reply`, which
// must be called once. Nothing when called on the main thread itself, which
// would wait for itself for ever, or when the work was dropped unanswered.
template <typename T>
std::optional<T> invoke_on_main_and_wait(std::function<void(std::function<void(T)> reply)> start) {
  if (on_main_thread()) return std::nullopt;
  auto answer = std::make_shared<std::promise<T>>();
  std::future<T> future = answer->get_future();
  post_to_main([start = std::move(start), answer] {
    start([answer](T value) { answer->set_value(std::move(value)); });
  });
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // every copy of `reply` went without being called
  }
}

}  // namespace shell
