/*
 * Decides from one fetch outcome which notifications to show and what state the next cycle starts
 * from. The first accepted answer only sets a baseline; later ones yield unread records above the
 * last seen id, oldest first, plus a summary for the overflow. Nothing is fetched or displayed
 * here, so the caller must carry the returned state into the next call.
 */
#include "feed/poller_cycle.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/user_texts.h"
#include "config/identity.h"

namespace feed {
namespace {

// A record without an id sorts as 0, so it is never selected while last_seen_id is 0 or more.
std::int64_t ordering_key(const FeedRecord& record) { return record.id.value_or(0); }

// The greatest id among the records that have one; 0 when none has.
std::int64_t highest_id(const std::vector<FeedRecord>& records) {
  std::optional<std::int64_t> highest;
  for (const FeedRecord& record : records) {
    if (record.id && (!highest || *record.id > *highest)) highest = record.id;
  }
  return highest.value_or(0);
}

notify::NotificationContent content_of(const FeedRecord& record) {
  return notify::NotificationContent{record.title.value_or(std::string(PRODUCT_NAME)),
                                     record.body.value_or(std::string())};
}

std::string summary_text(std::size_t more) { return texts::more_notifications(more); }

}  // namespace

CycleDecision decide_cycle(PollerState state, const FeedOutcome& outcome) {
  CycleDecision decision{state, {}};
  switch (outcome.kind) {
    case FeedOutcomeKind::Unavailable:
      return decision;
    case FeedOutcomeKind::NoSession:
    case FeedOutcomeKind::Rejected:
      // The next accepted answer sets a new baseline, so records that arrived in between are not
      // announced.
      decision.state.baseline_taken = false;
      return decision;
    case FeedOutcomeKind::Accepted:
      break;
  }

  const std::int64_t highest = highest_id(outcome.records);
  if (!state.baseline_taken) {
    decision.state = PollerState{highest, true};
    return decision;
  }

  // A stable ascending sort by key puts the last three selected records at
  // the three greatest (key, answer position) pairs, so only those three are
  // kept while the rest are counted.
  std::size_t selected = 0;
  std::array<std::size_t, MAX_SHOWN_RECORDS> top{};  // ascending by (key, position)
  std::size_t kept = 0;
  const auto before = [&](std::size_t a, std::size_t b) {
    return ordering_key(outcome.records[a]) < ordering_key(outcome.records[b]) ||
           (ordering_key(outcome.records[a]) == ordering_key(outcome.records[b]) && a < b);
  };
  for (std::size_t i = 0; i < outcome.records.size(); ++i) {
    const FeedRecord& record = outcome.records[i];
    if (record.is_read || ordering_key(record) <= state.last_seen_id) continue;
    ++selected;
    if (kept < top.size()) {
      top[kept++] = i;
      std::sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(kept), before);
    } else if (before(top[0], i)) {
      // top[0] is the smallest kept: with 11, 12, 13 held, 14 evicts 11.
      top[0] = i;
      std::sort(top.begin(), top.end(), before);
    }
  }

  for (std::size_t k = 0; k < kept; ++k)
    decision.shown.push_back(content_of(outcome.records[top[k]]));
  // Five selected records give three notifications and a summary for 2.
  if (selected > MAX_SHOWN_RECORDS) {
    decision.shown.push_back(notify::NotificationContent{
        std::string(PRODUCT_NAME), summary_text(selected - MAX_SHOWN_RECORDS)});
  }
  // Read records raise the mark too; max keeps an empty answer, whose highest is 0, from lowering
  // it and re-announcing old records.
  decision.state.last_seen_id = std::max(state.last_seen_id, highest);
  return decision;
}

}  // namespace feed
