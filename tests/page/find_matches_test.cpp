#include "page/find_matches.h"

#include <gtest/gtest.h>

namespace {

using page::FindMatches;
using page::FindRequest;

TEST(FindMatches, StepsWrapBothWaysAndASearchStartsAgain) {
  FindMatches matches = page::after_find_result({}, FindRequest::Search, 3);
  EXPECT_EQ(page::find_matches_label(matches), "1 de 3");
  const struct {
    FindRequest request;
    const char* label;
  } steps[] = {
      {FindRequest::Next, "2 de 3"},     {FindRequest::Next, "3 de 3"},
      {FindRequest::Next, "1 de 3"},     {FindRequest::Previous, "3 de 3"},
      {FindRequest::Previous, "2 de 3"}, {FindRequest::Search, "1 de 3"},
  };
  for (const auto& step : steps) {
    // The engine's count for a step does not change the search's.
    unsigned found = step.request == FindRequest::Search ? 3 : 1;
    matches = page::after_find_result(matches, step.request, found);
    EXPECT_EQ(page::find_matches_label(matches), step.label);
  }
}

TEST(FindMatches, NothingFoundAndTooManyToCount) {
  FindMatches two = page::after_find_result({}, FindRequest::Search, 2);
  EXPECT_EQ(page::find_matches_label(page::after_find_result(two, FindRequest::Search, {})),
            "Sin coincidencias");
  // The page changed under a step: nothing found any more.
  EXPECT_EQ(page::find_matches_label(page::after_find_result(two, FindRequest::Next, {})),
            "Sin coincidencias");
  EXPECT_EQ(page::find_matches_label(page::after_find_result({}, FindRequest::Search, 0)),
            "Sin coincidencias");
  // A step with no search before it starts at the first match.
  EXPECT_EQ(page::find_matches_label(page::after_find_result({}, FindRequest::Previous, 4)),
            "1 de 4");
  FindMatches many = page::after_find_result({}, FindRequest::Search, 4294967295U);
  EXPECT_EQ(page::find_matches_label(many), "1 de más de 10000");
  EXPECT_EQ(page::find_matches_label(page::after_find_result(many, FindRequest::Previous, 1)),
            "10000 de más de 10000");
}

TEST(FindMatches, TheSelectedMatchIsCountedFromThePageText) {
  FindMatches four{4, 1, false};
  FindMatches capped{3, 1, true};
  const struct {
    FindMatches before;
    const char* text_through_match;
    const char* needle;
    unsigned current;
  } cases[] = {
      {four, "fila 1\nfila", "fila", 2},
      {four, "fila", "fila", 1},
      // Each match after the end of the one before, as the engine finds them.
      {four, "aaaa", "aa", 2},
      {four, "aaa", "aa", 1},
      // Text seen differently: never before the first or past the last.
      {four, "nada", "fila", 1},
      {four, "fila fila fila fila fila fila", "fila", 4},
      // Past a count the engine stopped at.
      {capped, "x x x x x x", "x", 6},
  };
  for (const auto& c : cases) {
    FindMatches after = page::with_selected_match(c.before, c.text_through_match, c.needle);
    EXPECT_EQ(after.current, c.current) << c.text_through_match << " / " << c.needle;
    EXPECT_EQ(after.count, c.before.count);
  }
  // Nothing found, or nothing searched for: nothing to place.
  EXPECT_EQ(page::with_selected_match({}, "fila", "fila").current, 0U);
  EXPECT_EQ(page::with_selected_match(four, "fila", "").current, 1U);
}

}  // namespace
