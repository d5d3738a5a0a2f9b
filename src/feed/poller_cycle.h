#pragma once

#include <cstdint>
#include <vector>

#include "feed/feed_outcome.h"
#include "notify/notification_content.h"

namespace feed {

// All the poller remembers between cycles: one high-water mark and one flag.
struct PollerState {
  std::int64_t last_seen_id = 0;
  bool baseline_taken = false;

  bool operator==(const PollerState&) const = default;
};

// At most three records a cycle, then one summary of the rest.
inline constexpr std::size_t MAX_SHOWN_RECORDS = 3;

struct CycleDecision {
  PollerState state;
  std::vector<notify::NotificationContent> shown;  // in the order to hand over; 0 to 4
};

// What one fetch's outcome means for the desktop: the state after it, and the
// notifications to show. No clock, no network, no threads.
CycleDecision decide_cycle(PollerState state, const FeedOutcome& outcome);

}  // namespace feed
