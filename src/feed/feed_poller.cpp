#include "feed/feed_poller.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "feed/feed_client.h"
#include "feed/fetch_feed.h"
#include "feed/poller_cycle.h"
#include "notify/deliver_notification.h"
#include "shell/fatal.h"

namespace feed {
namespace {

constexpr std::time_t POLL_PERIOD_SECONDS = 45;

// Sleeps the whole period on the monotonic clock, so that a change of the
// wall clock neither shortens nor stretches it, and a signal cannot cut it short.
void sleep_one_period() {
  timespec wake{};
  clock_gettime(CLOCK_MONOTONIC, &wake);
  wake.tv_sec += POLL_PERIOD_SECONDS;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

void* poller_thread_cb(void* data) {
  std::unique_ptr<shell::AppHandle> app(static_cast<shell::AppHandle*>(data));
  run_feed_poller(*app);
  return nullptr;
}

}  // namespace

void run_feed_poller(shell::AppHandle app) {
  shell::Result<FeedClient> client = create_feed_client();
  if (!client) return;

  PollerState state;
  while (true) {
    sleep_one_period();
    CycleDecision decision = decide_cycle(state, fetch_feed(client.value(), app));
    state = decision.state;
    for (notify::NotificationContent& content : decision.shown) {
      notify::deliver_notification(std::move(content));
    }
  }
}

void start_feed_poller(shell::AppHandle app) {
  auto* moved = new shell::AppHandle(app);
  pthread_t thread;
  int error = pthread_create(&thread, nullptr, poller_thread_cb, moved);
  if (error != 0) {
    delete moved;
    shell::fatal_error(std::string("failed to spawn thread: ") + std::strerror(error));
  }
  pthread_detach(thread);
}

}  // namespace feed
