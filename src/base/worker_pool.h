#pragma once

#include <functional>

namespace base {

// Runs the task soon on a worker of the shared, bounded pool; nobody waits for
// it and its result is dropped. Callable from any thread. When every worker is
// busy the task queues until one is free.
void spawn_task(std::function<void()> task);

}  // namespace base
