/*
 * Settles whether this instance delivers, folds the outcome into the run, then notes the new state
 * before returning the effects.
 */
#include "feed/poller_round.h"

#include <utility>

#include "feed/delivery_handover.h"
#include "feed/unread_count.h"

namespace feed {

RoundEffects poll_round(PollerRun& run, DeliveryLock* lock, const FeedOutcome& outcome) {
  if (lock == nullptr) {
    run.delivering = true;
  } else if (!run.delivering && lock->try_take()) {
    run.delivering = true;
    // Comes before decide_cycle, so that this same outcome is judged from the taken-over state.
    run.state = state_on_taking_over(run.state, read_handover_note(lock->read_note()));
  }

  CycleDecision decision = decide_cycle(run.state, outcome);
  run.state = decision.state;
  run.count = launcher_count_after(run.count, outcome);
  // Notifications decided here are dropped, not kept for a later takeover.
  if (!run.delivering) return {};

  if (lock != nullptr) lock->write_note(handover_note(run.state));
  return RoundEffects{std::move(decision.shown), run.count};
}

}  // namespace feed
