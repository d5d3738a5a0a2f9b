#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "feed/poller_cycle.h"

namespace feed {

// The note that the delivering instance leaves in the delivery lock after
// every cycle: its poller state, so that whoever delivers next goes on from
// what was already shown.
std::string handover_note(const PollerState& state);

// The state in a note; nothing when the text is not exactly such a note
// (none written yet, or cut short by a crash while writing).
std::optional<PollerState> read_handover_note(std::string_view note);

// The state an instance goes on with once it takes over delivering. With a
// baseline of its own and a note whose writer had one, it takes the note's
// mark: what the last deliverer took into account is not shown again, and
// what came after its last fetch is shown, wherever this instance's own mark
// stands. Without a baseline of its own it keeps its own state, so that its
// first answer only takes the baseline as at any start: a note may be left by
// a process that ended long ago.
PollerState state_on_taking_over(const PollerState& own, std::optional<PollerState> handed);

}  // namespace feed
