#include "feed/feed_poller.h"

#include <cerrno>
#include <ctime>

#include "base/thread.h"
#include "feed/feed_client.h"
#include "feed/fetch_feed.h"
#include "feed/poller_cycle.h"
#include "notify/deliver_notification.h"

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

}  // namespace

void run_feed_poller(const CookieReader& read_cookies) {
  base::Result<FeedClient> client = create_feed_client();
  if (!client) return;

  PollerState state;
  while (true) {
    sleep_one_period();
    CycleDecision decision = decide_cycle(state, fetch_feed(client.value(), read_cookies));
    state = decision.state;
    for (notify::NotificationContent& content : decision.shown) {
      notify::deliver_notification(std::move(content));
    }
  }
}

void start_feed_poller(CookieReader read_cookies) {
  base::start_detached_thread(
      [read_cookies = std::move(read_cookies)] { run_feed_poller(read_cookies); });
}

}  // namespace feed
