/*
 * Tests decide_cycle, which takes a poller state and one feed outcome and gives the notifications
 * to show and the next state. The table test walks short scenarios and compares both results
 * exactly; the random test checks general rules over many generated outcomes. In both, the state
 * of one decision is the input of the next.
 */
#include "feed/poller_cycle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using feed::FeedOutcome;
using feed::FeedOutcomeKind;
using feed::FeedRecord;
using feed::PollerState;
using notify::NotificationContent;

// Title and body follow from the id, so shown(7) can expect the same "t7" and "b7" that unread(7)
// carries.
FeedRecord unread(std::int64_t id) {
  return FeedRecord{id, false, "t" + std::to_string(id), "b" + std::to_string(id)};
}
FeedRecord read(std::int64_t id) { return FeedRecord{id, true, "read", "read"}; }

FeedOutcome accepted(std::vector<FeedRecord> records) {
  return FeedOutcome{FeedOutcomeKind::Accepted, std::move(records)};
}
FeedOutcome ids(std::initializer_list<std::int64_t> list) {
  std::vector<FeedRecord> records;
  for (std::int64_t id : list) records.push_back(unread(id));
  return accepted(std::move(records));
}
// None of these carries records. In the scenarios unavailable leaves the state alone, while
// no_session and rejected drop the baseline but keep the number: {10, true} becomes {10, false}.
const FeedOutcome unavailable{FeedOutcomeKind::Unavailable, {}};
const FeedOutcome no_session{FeedOutcomeKind::NoSession, {}};
const FeedOutcome rejected{FeedOutcomeKind::Rejected, {}};

NotificationContent shown(std::int64_t id) {
  return {"t" + std::to_string(id), "b" + std::to_string(id)};
}
// The count is of the new records left out, not of all new ones: six new records give three shown
// and summary("3").
NotificationContent summary(const char* count) {
  return {"Vidrana", std::string("Y ") + count + " notificaciones m\u00e1s\u2026"};
}

struct Step {
  FeedOutcome outcome;
  std::vector<NotificationContent> expected_shown;
  PollerState expected_state;
};

struct Scenario {
  const char* name;
  PollerState start;
  std::vector<Step> steps;
};

TEST(PollerCycle, FollowsTheBaselineAndHighWaterMarkRules) {
  // A state is the mark and whether a baseline is taken. From {10, true} the ids 11 to 16 are all
  // new: 14, 15 and 16 are shown, the other three are only counted, and the mark rises to 16, so
  // the same answer shows nothing the next time.
  const Scenario scenarios[] = {
      {"first accepted answer only takes the baseline",
       {},
       {{ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {}, {10, true}},
        {ids({11, 10}), {shown(11)}, {11, true}}}},
      {"unread records show lowest key first",
       {40 - 1, true},
       {{ids({41, 40}), {shown(40), shown(41)}, {41, true}}}},
      {"six new: the three highest, then a summary of three",
       {10, true},
       {{ids({11, 12, 13, 14, 15, 16}),
         {shown(14), shown(15), shown(16), summary("3")},
         {16, true}},
        {ids({11, 12, 13, 14, 15, 16}), {}, {16, true}}}},
      {"exactly three: no summary",
       {0, true},
       {{ids({3, 1, 2}), {shown(1), shown(2), shown(3)}, {3, true}}}},
      {"exactly four: summary of one",
       {0, true},
       {{ids({1, 2, 3, 4}), {shown(2), shown(3), shown(4), summary("1")}, {4, true}}}},
      {"a read record is not shown but raises the mark",
       {5, true},
       {{accepted({read(9), unread(6)}), {shown(6)}, {9, true}}, {ids({7, 8}), {}, {9, true}}}},
      {"a late lower id never shows",
       {20, true},
       {{ids({21}), {shown(21)}, {21, true}}, {ids({19, 21, 20}), {}, {21, true}}}},
      {"records without an id are never shown at a mark of zero or more",
       {0, true},
       {{accepted({FeedRecord{std::nullopt, false, "x", "y"}}), {}, {0, true}}}},
      {"a baseline from all-negative ids lets id-less records through until a higher id",
       {},
       {{ids({-9, -4}), {}, {-4, true}},
        {accepted({unread(-2), FeedRecord{std::nullopt, false, "no id", "z"}}),
         {shown(-2), {"no id", "z"}},
         {-2, true}},
        {accepted({unread(2), FeedRecord{std::nullopt, false, "no id", "z"}}),
         {{"no id", "z"}, shown(2)},
         {2, true}},
        {accepted({FeedRecord{std::nullopt, false, "no id", "z"}}), {}, {2, true}}}},
      {"missing title and body fall back to the product name and an empty body",
       {0, true},
       {{accepted({FeedRecord{7, false, std::nullopt, std::nullopt}, FeedRecord{8, false, "", ""}}),
         {{"Vidrana", ""}, {"", ""}},
         {8, true}}}},
      {"markup and control characters pass through unchanged",
       {0, true},
       {{accepted({FeedRecord{1, false, "<b>Pedido</b> & \"x\"", "l\u00ednea\n\t<i>2</i>"}}),
         {{"<b>Pedido</b> & \"x\"", "l\u00ednea\n\t<i>2</i>"}},
         {1, true}}}},
      {"sign-out, then a user with lower ids re-baselines lower",
       {500, true},
       {{no_session, {}, {500, false}},
        {ids({30, 31}), {}, {31, true}},
        {ids({30, 31, 32}), {shown(32)}, {32, true}}}},
      {"500s then recovery re-baselines and hides what arrived meanwhile",
       {10, true},
       {{rejected, {}, {10, false}},
        {rejected, {}, {10, false}},
        {ids({11, 12, 13}), {}, {13, true}},
        {ids({11, 12, 13, 14}), {shown(14)}, {14, true}}}},
      {"network down then recovery shows what arrived, capped",
       {10, true},
       {{unavailable, {}, {10, true}},
        {unavailable, {}, {10, true}},
        {ids({11, 12, 13, 14, 15}), {shown(13), shown(14), shown(15), summary("2")}, {15, true}}}},
      {"unavailable before any baseline changes nothing", {}, {{unavailable, {}, {0, false}}}},
      {"an accepted answer without data baselines at zero, then shows up to three plus a summary",
       {77, false},
       {{accepted({}), {}, {0, true}},
        {ids({1, 2, 3, 4, 5}), {shown(3), shown(4), shown(5), summary("2")}, {5, true}}}},
      {"equal keys keep answer order",
       {0, true},
       {{accepted({FeedRecord{5, false, "first", ""}, FeedRecord{5, false, "second", ""},
                   FeedRecord{5, false, "third", ""}, FeedRecord{5, false, "fourth", ""}}),
         {{"second", ""}, {"third", ""}, {"fourth", ""}, summary("1")},
         {5, true}}}},
      {"extreme ids",
       {0, true},
       {{ids({INT64_MAX, INT64_MIN}), {shown(INT64_MAX)}, {INT64_MAX, true}}}},
  };

  for (const Scenario& scenario : scenarios) {
    PollerState state = scenario.start;
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      feed::CycleDecision decision = feed::decide_cycle(state, step.outcome);
      EXPECT_EQ(decision.shown, step.expected_shown) << scenario.name << ", step " << i;
      EXPECT_EQ(decision.state, step.expected_state) << scenario.name << ", step " << i;
      // The decided state goes on, not the expected one, so one wrong state can make later steps
      // fail too.
      state = decision.state;
    }
  }
}

// Random outcomes over many cycles: never more than four notifications, never
// a record at or below the mark, and a mark that never falls while the
// baseline holds.
TEST(PollerCycle, InvariantsHoldOverManyRandomCycles) {
  // The fixed seed gives the same sequence on each run with the same standard library, so a
  // reported cycle can be reached again.
  std::mt19937_64 random(20261215);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> count(0, 12);
  // The narrow range brings repeated, negative and late lower ids. The mark soon nears 400, but a
  // lost baseline lets the next accepted answer set it lower again.
  std::uniform_int_distribution<std::int64_t> id(-5, 400);
  PollerState state;
  for (int cycle = 0; cycle < 100000; ++cycle) {
    FeedOutcome outcome;
    int k = kind(random);
    outcome.kind = k == 0   ? FeedOutcomeKind::Unavailable
                   : k == 1 ? FeedOutcomeKind::NoSession
                   : k == 2 ? FeedOutcomeKind::Rejected
                            : FeedOutcomeKind::Accepted;
    if (outcome.kind == FeedOutcomeKind::Accepted) {
      for (int n = count(random); n > 0; --n) {
        FeedRecord record;
        // Two separate draws: the first leaves out the id for multiples of ten, 41 of the 406
        // values, and the second is the id itself.
        if (id(random) % 10 != 0) record.id = id(random);
        record.is_read = id(random) % 4 == 0;
        // The checks below see only notifications, which carry no id, so the title holds it for
        // them.
        record.title = record.id ? std::to_string(*record.id) : "none";
        outcome.records.push_back(record);
      }
    }
    feed::CycleDecision decision = feed::decide_cycle(state, outcome);
    ASSERT_LE(decision.shown.size(), 4u) << cycle;
    if (state.baseline_taken && outcome.kind == FeedOutcomeKind::Accepted) {
      ASSERT_GE(decision.state.last_seen_id, state.last_seen_id) << cycle;
    } else {
      // Reached without a baseline or without an accepted answer. The mark is not compared here,
      // because a new baseline may lie below the old one.
      ASSERT_TRUE(decision.shown.empty()) << cycle;
    }
    // Four notifications are three records and a summary, whose title is no id and must not be
    // parsed; up to three are all records.
    std::size_t records_shown = decision.shown.size() == 4 ? 3 : decision.shown.size();
    for (std::size_t i = 0; i < records_shown; ++i) {
      const std::string& title = decision.shown[i].title;
      // A record without an id counts as key 0, so it may show only while the mark is negative, as
      // 0 > -4. The comparison needs the mark from before this cycle, since decision.state may
      // already hold a raised one.
      std::int64_t key = title == "none" ? 0 : std::stoll(title);
      ASSERT_GT(key, state.last_seen_id) << cycle;
    }
    if (decision.shown.size() == 4) {
      ASSERT_EQ(decision.shown[3].body.rfind("Y ", 0), 0u) << cycle;
    }
    state = decision.state;
  }
}

}  // namespace
