#pragma once

#include <string_view>

#include "feed/feed_outcome.h"

namespace fuzz {

// The answer rules applied to a fully parsed document tree: slow and hungry,
// but plainly right, so the streaming reader is checked against it. It knows
// no record limit; fuzz inputs are far too short to reach it.
feed::FeedOutcome read_feed_answer_as_tree(std::string_view body);

}  // namespace fuzz
