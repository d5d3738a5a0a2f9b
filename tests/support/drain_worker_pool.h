#pragma once

#include <latch>
#include <memory>

#include "base/worker_pool.h"

namespace notify_test {

// Returns once every task spawned before the call has finished. The shared
// pool has four workers and takes tasks in order, so while four tasks of ours
// run side by side no earlier task can still be running.
inline void drain_worker_pool() {
  constexpr int POOL_WORKERS = 4;
  auto all_running = std::make_shared<std::latch>(POOL_WORKERS);
  auto finished = std::make_shared<std::latch>(POOL_WORKERS);
  for (int i = 0; i < POOL_WORKERS; ++i) {
    base::spawn_task([all_running, finished] {
      all_running->arrive_and_wait();
      finished->count_down();
    });
  }
  finished->wait();
}

}  // namespace notify_test
