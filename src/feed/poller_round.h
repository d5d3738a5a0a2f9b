#pragma once

#include <optional>
#include <vector>

#include "feed/delivery_lock.h"
#include "feed/feed_outcome.h"
#include "feed/poller_cycle.h"
#include "notify/launcher_count.h"
#include "notify/notification_content.h"

namespace feed {

// What one instance's poller carries from cycle to cycle.
struct PollerRun {
  PollerState state;
  std::optional<notify::LauncherCount> count;  // nothing before the first accepted answer
  bool delivering = false;
};

// What a cycle hands to the desktop; all empty unless this instance delivers.
struct RoundEffects {
  std::vector<notify::NotificationContent> shown;
  std::optional<notify::LauncherCount> count;  // sent again every cycle
};

// Everything a cycle does once the feed has answered, but the sending. Every
// instance keeps its state current; the one that holds the delivery lock (or
// any instance, when `lock` is null because there is no election) shows what
// is new and the launcher count. An instance that takes the lock goes on from
// the note its last holder left, and leaves its own after every cycle.
RoundEffects poll_round(PollerRun& run, DeliveryLock* lock, const FeedOutcome& outcome);

}  // namespace feed
