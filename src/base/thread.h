#pragma once

#include <cstddef>
#include <functional>

namespace base {

// The one way the program starts threads of its own.

// Starts the work on a new detached thread. False, and nothing started, when
// the system refuses another thread.
bool try_start_detached_thread(std::function<void()> work);

// The same, with a refusal treated as fatal.
void start_detached_thread(std::function<void()> work);

// Runs the work on a new thread with a stack of the given size and waits for
// it to end. A refusal is fatal.
void run_on_thread_and_wait(std::function<void()> work, std::size_t stack_bytes);

}  // namespace base
