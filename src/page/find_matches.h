#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace page {

// Where the find bar stands among the matches of its text: the engine reports
// how many there are, not which one it selected. The position is foreseen
// from the requests made until the page's text says which it is.
struct FindMatches {
  unsigned count = 0;
  unsigned current = 0;  // 1-based; 0 when there is no match
  bool more = false;     // more than FIND_MATCH_LIMIT matches
};

// Counted exactly up to this many.
inline constexpr unsigned FIND_MATCH_LIMIT = 10000;

enum class FindRequest { Search, Next, Previous };

// The matches once the engine answered `request`: `found` is the count it
// reported, nothing when it found none. The engine's searches wrap around.
FindMatches after_find_result(FindMatches before, FindRequest request,
                              std::optional<unsigned> found);

// The position of the selected match once the page's text is known:
// `text_through_match` is the page's text from its start through the end of
// that match and `needle` the text searched for, both folded the same way.
// The matches are counted as the engine finds them, each after the end of the
// one before; a position outside the matches there are is brought inside.
FindMatches with_selected_match(FindMatches matches, std::string_view text_through_match,
                                std::string_view needle);

// "2 de 5", or the notice that nothing matches.
std::string find_matches_label(const FindMatches& matches);

}  // namespace page
