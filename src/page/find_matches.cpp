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

std::string find_matches_label(const FindMatches& matches) {
  if (matches.count == 0) return std::string(texts::FIND_NO_MATCHES);
  return texts::find_position(matches.current, matches.count, matches.more);
}

}  // namespace page
