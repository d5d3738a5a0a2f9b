#pragma once

#include <cstddef>
#include <string_view>

#include "feed/feed_outcome.h"

namespace feed {

// Sorts the body of a 2xx feed response: Accepted with its records, Rejected
// when `success` is not the literal true, Unavailable when the bytes are not
// one JSON document (invalid UTF-8, trailing data, nesting deeper than
// MAX_ANSWER_NESTING) or `data` holds more than MAX_FEED_RECORDS elements.
// When a member appears twice, the later one counts.
FeedOutcome read_feed_answer(std::string_view body);

// Deeper documents are refused, which bounds the parser's memory; a real feed
// answer nests three levels.
inline constexpr int MAX_ANSWER_NESTING = 512;

// A body within the size bound could otherwise list some ten million tiny
// elements, each a record of about a hundred bytes: gigabytes for one fetch.
// A real feed holds a few hundred notifications.
inline constexpr std::size_t MAX_FEED_RECORDS = 250'000;

}  // namespace feed
