#include "page/find_matches.h"

#include "base/user_texts.h"

namespace page {

FindMatches after_find_result(FindMatches before, FindRequest request,
                              std::optional<unsigned> found) {
  if (!found || *found == 0) return FindMatches{};
  if (request == FindRequest::Search || before.count == 0) {
    // Above its limit the engine reports the largest count it can.
    bool more = *found > FIND_MATCH_LIMIT;
    return FindMatches{more ? FIND_MATCH_LIMIT : *found, 1, more};
  }
  // The count stays that of the search: the engine's count for a step is not
  // documented as the total.
  FindMatches after = before;
  if (request == FindRequest::Next) {
    after.current = before.current >= before.count ? 1 : before.current + 1;
  } else {
    after.current = before.current <= 1 ? before.count : before.current - 1;
  }
  return after;
}

FindMatches with_selected_match(FindMatches matches, std::string_view text_through_match,
                                std::string_view needle) {
  if (matches.count == 0 || needle.empty()) return matches;
  unsigned position = 0;
  for (std::size_t at = text_through_match.find(needle); at != std::string_view::npos;
       at = text_through_match.find(needle, at + needle.size())) {
    ++position;
  }
  // Text the engine sees differently may hide the selected match itself.
  if (position == 0) position = 1;
  // Past a count the engine stopped at, the position is still known.
  matches.current = position > matches.count && !matches.more ? matches.count : position;
  return matches;
}

std::string find_matches_label(const FindMatches& matches) {
  if (matches.count == 0) return std::string(texts::FIND_NO_MATCHES);
  return texts::find_position(matches.current, matches.count, matches.more);
}

}  // namespace page
