/*
 * Turns a fetch outcome into a launcher count, reading the records only for an accepted answer.
 */
#include "feed/unread_count.h"

#include <algorithm>

namespace feed {

std::optional<notify::LauncherCount> launcher_count_after(
    const std::optional<notify::LauncherCount>& before, const FeedOutcome& outcome) {
  switch (outcome.kind) {
    case FeedOutcomeKind::Unavailable:
      return before;
    case FeedOutcomeKind::NoSession:
    case FeedOutcomeKind::Rejected:
      // Without an earlier count there is nothing to hide.
      if (!before) return std::nullopt;
      return notify::LauncherCount{0, false};
    case FeedOutcomeKind::Accepted:
      break;
  }
  const auto unread = std::count_if(outcome.records.begin(), outcome.records.end(),
                                    [](const FeedRecord& record) { return !record.is_read; });
  // Three records, one of them read, give {2, true}; an empty list gives {0, false}.
  return notify::LauncherCount{unread, unread > 0};
}

}  // namespace feed
