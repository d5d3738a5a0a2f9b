#pragma once

#include <functional>

namespace shell {

// Remembers the calling thread as the one that runs the event loop.
void mark_main_thread();
bool on_main_thread();

// Queues the work on the main loop; runs it inline when already on the main
// thread. Returns at once.
void post_to_main(std::function<void()> work);

}  // namespace shell
