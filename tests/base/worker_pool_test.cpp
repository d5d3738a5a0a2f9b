#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Tasks queued faster than an idle worker can take them still get workers of
// their own, up to four, and a fifth waits until one of those is free.
TEST(WorkerPool, RunsUpToFourTasksSideBySideAndQueuesTheRest) {
  std::promise<void> warmed;
  base::spawn_task([&] { warmed.set_value(); });
  warmed.get_future().wait();  // now at least one worker sits idle

  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto running = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 4; ++i) {
    base::spawn_task([=] {
      ++*running;
      released.wait();
      --*running;
    });
  }
  auto fifth_ran = std::make_shared<std::promise<int>>();
  std::future<int> fifth = fifth_ran->get_future();
  base::spawn_task([=] { fifth_ran->set_value(running->load()); });

  // Bounded waits only so that a broken pool fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (running->load() < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(running->load(), 4);
  EXPECT_EQ(fifth.wait_for(200ms), std::future_status::timeout);
  release->set_value();
  ASSERT_EQ(fifth.wait_for(30s), std::future_status::ready);
  EXPECT_LT(fifth.get(), 4);
}

}  // namespace
