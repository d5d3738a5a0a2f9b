/*
 * Drives the recovery state machine with scripted events and compares the actions it returns at
 * each step. A sequence starts from a fresh RecoveryState and feeds every event into that same
 * state, so the expected actions depend on all the steps before. The small builders above the
 * table make events and actions with only the relevant fields set. A last test reads the state
 * directly, to see whether the page shown came from a form.
 */
#include "page/recovery_machine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using page::CommitKind;
using page::LoadFailure;
using page::RecoveryAction;
using page::RecoveryEvent;
using A = RecoveryAction::Type;
using E = RecoveryEvent::Type;

// Must stay above the constants built from it, such as LOAD: objects in one source file are
// initialized in order of definition, and a later APP would be read before it is constructed.
const std::string APP = "https://app.vidrana.test/";

// Value-initializes the event first, so the fields a caller does not set have fixed values and not
// leftover memory.
RecoveryEvent event(E type, std::string uri = {}) {
  RecoveryEvent e{};
  e.type = type;
  e.uri = std::move(uri);
  return e;
}
// Carries the address that failed. The later RetryDue and NetworkBack events have none, so the
// address in the expected LOAD has to come from the state.
RecoveryEvent failed(LoadFailure failure) {
  RecoveryEvent e = event(E::LoadFailed, APP);
  e.failure = failure;
  return e;
}
// Has no address, and from_form keeps its default unless the caller sets it afterwards.
RecoveryEvent committed(CommitKind kind) {
  RecoveryEvent e = event(E::Committed);
  e.commit = kind;
  return e;
}
// Takes seconds to keep the table readable, while the event's clock runs in milliseconds:
// crashed(119) arrives at 119000.
RecoveryEvent crashed(std::int64_t seconds) {
  RecoveryEvent e = event(E::WebProcessEnded, APP);
  e.now_ms = seconds * 1000;
  return e;
}

// Fields that do not matter for an action type fall back to an empty address, LoadFailure::Other
// and no delay, so CANCEL and RELOAD need only their type.
RecoveryAction action(A type, std::string uri = {}, LoadFailure failure = LoadFailure::Other,
                      unsigned delay = 0) {
  RecoveryAction a{};
  a.type = type;
  a.uri = std::move(uri);
  a.failure = failure;
  a.delay_seconds = delay;
  return a;
}
RecoveryAction show(LoadFailure failure) { return action(A::ShowErrorPage, APP, failure); }
// Scheduling names no address; the address appears only in the Load that follows when the timer is
// due.
RecoveryAction retry_in(unsigned seconds) {
  return action(A::ScheduleRetry, {}, LoadFailure::Other, seconds);
}
// A separate action type from retry_in, because the two timers come back as different events:
// CrashReloadDue here and RetryDue there.
RecoveryAction crash_reload_in(unsigned seconds) {
  return action(A::ScheduleCrashReload, {}, LoadFailure::Other, seconds);
}
const RecoveryAction CANCEL = action(A::CancelRetry);
const RecoveryAction LOAD = action(A::Load, APP);
const RecoveryAction RELOAD = action(A::Reload);

// One event and the full list of actions it must give, in order. An empty list is itself a check:
// the event must do nothing.
struct Step {
  RecoveryEvent event;
  std::vector<RecoveryAction> expected;
};

struct Sequence {
  // Also becomes the parameterized test's name, so it must be unique in the table and use only
  // letters, digits and underscores.
  const char* name;
  std::vector<Step> steps;
};

// Test names and failures name the sequence, not its bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

const RecoveryEvent RETRY_DUE = event(E::RetryDue);
const RecoveryEvent NETWORK_BACK = event(E::NetworkBack);
const RecoveryEvent CRASH_RELOAD_DUE = event(E::CrashReloadDue);
const RecoveryEvent PAGE = committed(CommitKind::Page);
const RecoveryEvent OUR_PAGE = committed(CommitKind::OurErrorPage);
const RecoveryEvent GATEWAY_PAGE = committed(CommitKind::GatewayError);
// A function, since the flag has to be set after committed has built the event and the constant
// below needs a single expression.
RecoveryEvent committed_from_form() {
  RecoveryEvent e = committed(CommitKind::Page);
  e.from_form = true;
  return e;
}
const RecoveryEvent FORM_PAGE = committed_from_form();

// Timers and network changes that arrive after a page loaded: none of them
// may load anything over it.
const std::vector<Step> LATE_EVENTS_DO_NOTHING = {
    {RETRY_DUE, {}}, {NETWORK_BACK, {}}, {CRASH_RELOAD_DUE, {}}};

// Takes the first list by value and extends that copy, so the shared tail stays unchanged for the
// other sequences.
std::vector<Step> then(std::vector<Step> steps, const std::vector<Step>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

class RecoverySequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(RecoverySequence, GivesTheExpectedActions) {
  // Created anew for each sequence, so crash times and failure counts from one sequence cannot
  // leak into another.
  page::RecoveryState state;
  const std::vector<Step>& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // EXPECT_EQ lets the loop go on after a mismatch, and later steps then run on a state that may
    // already be off. Look at the lowest failing step first.
    EXPECT_EQ(page::next_recovery_actions(state, steps[i].event), steps[i].expected)
        << "step " << i;
  }
}

// Failure delays keep growing across our own error page, which does not count as a success: 1, 2,
// 4. Crashes are counted over the last two minutes. With crashes at 0, 70 and 140 seconds, the one
// at 140 sees only itself and the one at 70, so it is the second and waits 2 seconds. With crashes
// at 0, 10 and 119 all three are inside, so our page is shown instead. A crash under a form's page
// counts too: the next one, at 10 seconds, already waits 2.
INSTANTIATE_TEST_SUITE_P(
    Table, RecoverySequence,
    ::testing::Values(
        Sequence{"FailureRetriesWithBackoffUntilThePageLoads",
                 then({{failed(LoadFailure::Refused), {show(LoadFailure::Refused), retry_in(1)}},
                       {OUR_PAGE, {}},
                       {RETRY_DUE, {LOAD}},
                       {failed(LoadFailure::Refused), {show(LoadFailure::Refused), retry_in(2)}},
                       {OUR_PAGE, {}},
                       {RETRY_DUE, {LOAD}},
                       {failed(LoadFailure::Other), {show(LoadFailure::Other), retry_in(4)}},
                       {OUR_PAGE, {}},
                       {RETRY_DUE, {LOAD}},
                       {PAGE, {CANCEL}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"UserReloadCommitsBeforeOurPage",
                 then({{failed(LoadFailure::Offline), {show(LoadFailure::Offline), retry_in(1)}},
                       {PAGE, {CANCEL}},
                       // Our page was already on its way; it starts nothing.
                       {OUR_PAGE, {}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"RetryBeforeOurPageCommitsThenThePageLoads",
                 then({{failed(LoadFailure::NotFound), {show(LoadFailure::NotFound), retry_in(1)}},
                       {RETRY_DUE, {LOAD}},
                       {PAGE, {CANCEL}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"NetworkBackBeforeOurPageCommitsThenThePageLoads",
                 then({{failed(LoadFailure::Offline), {show(LoadFailure::Offline), retry_in(1)}},
                       {NETWORK_BACK, {CANCEL, LOAD}},
                       {PAGE, {CANCEL}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"NetworkBackWhileOurPageShows",
                 {{failed(LoadFailure::Offline), {show(LoadFailure::Offline), retry_in(1)}},
                  {OUR_PAGE, {}},
                  {NETWORK_BACK, {CANCEL, LOAD}},
                  {failed(LoadFailure::Offline), {show(LoadFailure::Offline), retry_in(2)}}}},
        Sequence{"NothingHappensWithoutAFailure",
                 then({{PAGE, {}}, {OUR_PAGE, {}}}, LATE_EVENTS_DO_NOTHING)},
        Sequence{"GatewayErrorsRetryWithTheServersPageShownThenA200Stays",
                 then({{event(E::GatewayError, APP), {retry_in(1)}},
                       {GATEWAY_PAGE, {}},
                       {RETRY_DUE, {LOAD}},
                       {event(E::GatewayError, APP), {retry_in(2)}},
                       {GATEWAY_PAGE, {}},
                       {RETRY_DUE, {LOAD}},
                       {PAGE, {CANCEL}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"TwoCrashesReloadTheThirdWithinTwoMinutesShowsOurPage",
                 then({{crashed(0), {crash_reload_in(0)}},
                       {CRASH_RELOAD_DUE, {RELOAD}},
                       {PAGE, {}},
                       {crashed(10), {crash_reload_in(2)}},
                       {CRASH_RELOAD_DUE, {RELOAD}},
                       {PAGE, {}},
                       {crashed(119), {show(LoadFailure::Crashed)}},
                       {OUR_PAGE, {}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"AfterGivingUpTheUsersRetryBringsThePageBack",
                 {{crashed(0), {crash_reload_in(0)}},
                  {crashed(1), {crash_reload_in(2)}},
                  {crashed(2), {show(LoadFailure::Crashed)}},
                  {OUR_PAGE, {}},
                  {NETWORK_BACK, {}},
                  {PAGE, {}},
                  // Still three within two minutes: no loop starts again.
                  {crashed(30), {show(LoadFailure::Crashed)}},
                  // Once they are older, a crash reloads again.
                  {crashed(200), {crash_reload_in(0)}}}},
        Sequence{"CrashesSpreadOverMoreThanTwoMinutesKeepReloading",
                 {{crashed(0), {crash_reload_in(0)}},
                  {CRASH_RELOAD_DUE, {RELOAD}},
                  {crashed(70), {crash_reload_in(2)}},
                  {CRASH_RELOAD_DUE, {RELOAD}},
                  {crashed(140), {crash_reload_in(2)}},
                  {CRASH_RELOAD_DUE, {RELOAD}},
                  {crashed(210), {crash_reload_in(2)}},
                  {CRASH_RELOAD_DUE, {RELOAD}}}},
        Sequence{"ACrashWhileOurPageShowsLoadsTheFailedAddress",
                 {{failed(LoadFailure::Refused), {show(LoadFailure::Refused), retry_in(1)}},
                  {OUR_PAGE, {}},
                  {crashed(0), {crash_reload_in(0)}},
                  {CRASH_RELOAD_DUE, {LOAD}}}},
        Sequence{"GivingUpWhileFailedStopsTheRetry",
                 then({{failed(LoadFailure::Refused), {show(LoadFailure::Refused), retry_in(1)}},
                       {crashed(0), {crash_reload_in(0)}},
                       {crashed(1), {crash_reload_in(2)}},
                       {crashed(2), {CANCEL, show(LoadFailure::Crashed)}},
                       {OUR_PAGE, {}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"ACrashUnderAFormsPageNeverSendsItAgain",
                 then({{FORM_PAGE, {}},
                       {crashed(0), {show(LoadFailure::FormNotResent)}},
                       {OUR_PAGE, {}},
                       // The user's plain retry loads a page: crashes reload it again.
                       {PAGE, {}},
                       {crashed(10), {crash_reload_in(2)}},
                       {CRASH_RELOAD_DUE, {RELOAD}}},
                      LATE_EVENTS_DO_NOTHING)},
        Sequence{"AFailedLoadAfterAFormsPageRetriesPlainly",
                 {{FORM_PAGE, {}},
                  {failed(LoadFailure::Refused), {show(LoadFailure::Refused), retry_in(1)}},
                  // Before our page commits the form's page still shows.
                  {crashed(0), {crash_reload_in(0)}},
                  {CRASH_RELOAD_DUE, {LOAD}},
                  {OUR_PAGE, {}},
                  {RETRY_DUE, {LOAD}}}},
        Sequence{"APageTheUserLoadsBeforeTheCrashReloadIsKept",
                 {{crashed(0), {crash_reload_in(0)}},
                  {crashed(5), {crash_reload_in(2)}},
                  {PAGE, {}},
                  {CRASH_RELOAD_DUE, {}}}}),
    [](const ::testing::TestParamInfo<Sequence>& param) { return param.param.name; });

// What the shell asks before a user's reload.
TEST(RecoveryState, OnlyAFormsPageIsOneToAskAbout) {
  // Each row is the commit that follows a form's page, with the value page_from_form must have
  // afterwards.
  const struct {
    CommitKind kind;
    bool from_form;
    bool expected;
  } cases[] = {
      {CommitKind::Page, true, true},
      {CommitKind::Page, false, false},
      // The gateway's page answered the form; ours answered nothing.
      {CommitKind::OurErrorPage, true, false},
      {CommitKind::GatewayError, true, true},
      {CommitKind::GatewayError, false, false},
  };
  for (const auto& c : cases) {
    page::RecoveryState state;
    // Starts with the flag raised by a form's page, so a row expecting false proves that the
    // second commit cleared it and not merely that it was never set.
    page::next_recovery_actions(state, FORM_PAGE);
    RecoveryEvent commit = committed(c.kind);
    commit.from_form = c.from_form;
    // The returned actions are ignored here; only the change to the state matters.
    page::next_recovery_actions(state, commit);
    EXPECT_EQ(state.page_from_form, c.expected) << static_cast<int>(c.kind) << c.from_form;
  }
}

}  // namespace
