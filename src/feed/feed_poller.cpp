#include "feed/feed_poller.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "base/thread.h"
#include "feed/delivery_lock.h"
#include "feed/feed_client.h"
#include "feed/fetch_feed.h"
#include "feed/poller_round.h"
#include "notify/deliver_notification.h"
#include "notify/launcher_entry.h"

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

  // Every instance of the user's session polls, but only the holder of the
  // delivery lock shows anything. Without a runtime directory of our own there
  // is no election and this instance delivers on its own.
  base::Result<DeliveryLock> lock = open_delivery_lock(std::getenv("XDG_RUNTIME_DIR"));
  PollerRun run;
  while (true) {
    sleep_one_period();
    RoundEffects effects =
        poll_round(run, lock ? &lock.value() : nullptr, fetch_feed(client.value(), read_cookies));
    for (notify::NotificationContent& content : effects.shown) {
      notify::deliver_notification(std::move(content));
    }
    if (effects.count) notify::publish_launcher_count(*effects.count);
  }
}

void start_feed_poller(CookieReader read_cookies) {
  base::start_detached_thread(
      [read_cookies = std::move(read_cookies)] { run_feed_poller(read_cookies); });
}

}  // namespace feed
