#include "shell/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace shell {
namespace {

// Enough for a burst of notifications to go out side by side, small enough
// that tasks stuck on a hung peer cannot multiply threads without end.
constexpr std::size_t MAX_WORKERS = 4;

struct WorkerPool {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::deque<std::function<void()>> queue;
  std::size_t workers = 0;
  std::size_t idle = 0;
};

void work(WorkerPool& pool) {
  std::unique_lock lock(pool.mutex);
  while (true) {
    ++pool.idle;
    pool.work_ready.wait(lock, [&] { return !pool.queue.empty(); });
    --pool.idle;
    std::function<void()> task = std::move(pool.queue.front());
    pool.queue.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // the task's captures go before the lock is taken again
    lock.lock();
  }
}

WorkerPool& shared_pool() {
  // Never freed and its workers never joined, so that static teardown at
  // exit cannot race a worker that is still running.
  static WorkerPool* pool = new WorkerPool;
  return *pool;
}

}  // namespace

void spawn_task(std::function<void()> task) {
  WorkerPool& pool = shared_pool();
  std::lock_guard lock(pool.mutex);
  pool.queue.push_back(std::move(task));
  // An idle worker that has not woken yet still counts as idle: tasks pushed
  // in a burst before it takes one would otherwise all wait for that one
  // worker instead of running side by side.
  if (pool.queue.size() > pool.idle && pool.workers < MAX_WORKERS) {
    try {
      std::thread(work, std::ref(pool)).detach();
      ++pool.workers;
    } catch (const std::system_error&) {
      // No thread now: the task waits for a worker that is free or started later.
    }
  }
  pool.work_ready.notify_one();
}

}  // namespace shell
