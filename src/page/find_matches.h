#pragma once

#include <optional>
#include <string>

namespace page {

// Where the find bar stands among the matches of its text: the engine reports
// how many there are, not which one it selected, so the position is followed
// here from the requests made.
struct FindMatches {
  unsigned count = 0;
  unsigned current = 0;  // 1-based; 0 when there is no match
  bool more = false;     // more than FIND_MATCH_LIMIT matches
};

// The engine counts up to this many.
inline constexpr unsigned FIND_MATCH_LIMIT = 1000;

enum class FindRequest { Search, Next, Previous };

// The matches once the engine answered `request`: `found` is the count it
// reported, nothing when it found none. The engine's searches wrap around.
FindMatches after_find_result(FindMatches before, FindRequest request,
                              std::optional<unsigned> found);

// "2 de 5", or the notice that nothing matches.
std::string find_matches_label(const FindMatches& matches);

}  // namespace page
