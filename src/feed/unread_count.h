#pragma once

#include <optional>

#include "feed/feed_outcome.h"
#include "notify/launcher_count.h"

namespace feed {

// What the launcher should show after a fetch, given what it was to show
// before (nothing before the first accepted answer): the number of unread
// records of an accepted answer, hidden at zero; hidden when the session is
// gone or the service refuses us; unchanged when the service could not be
// reached. Nothing until an answer has been accepted.
std::optional<notify::LauncherCount> launcher_count_after(
    const std::optional<notify::LauncherCount>& before, const FeedOutcome& outcome);

}  // namespace feed
