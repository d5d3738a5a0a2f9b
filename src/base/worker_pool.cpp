#include "base/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/thread.h"

namespace base {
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
  // Queued tasks that no idle worker will take get a worker of their own,
  // up to the bound.
  if (pool.queue.size() > pool.idle && pool.workers < MAX_WORKERS) {
    // Without a thread now, the task waits for a worker that is free or started later.
    if (try_start_detached_thread([&pool] { work(pool); })) ++pool.workers;
  }
  pool.work_ready.notify_one();
}

}  // namespace base
