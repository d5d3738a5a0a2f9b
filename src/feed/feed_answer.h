#pragma once

#include <string_view>

#include "feed/feed_outcome.h"

namespace feed {

// Sorts the body of a 2xx feed response: Accepted with its records, Rejected
// when `success` is not the literal true, Unavailable when the bytes are not
// one JSON document (invalid UTF-8, trailing data, nesting deeper than
// MAX_ANSWER_NESTING).
FeedOutcome read_feed_answer(std::string_view body);

// Deeper documents are refused before parsing, which bounds the parser's
// memory; a real feed answer nests three levels.
inline constexpr int MAX_ANSWER_NESTING = 512;

}  // namespace feed
