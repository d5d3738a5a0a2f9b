#include "page/recovery_machine.h"

#include <utility>

namespace page {
namespace {

using Action = RecoveryAction;
using Event = RecoveryEvent;

Action act(Action::Type type, std::string uri = {}, LoadFailure failure = LoadFailure::Other,
           unsigned delay_seconds = 0) {
  Action action{};
  action.type = type;
  action.uri = std::move(uri);
  action.failure = failure;
  action.delay_seconds = delay_seconds;
  return action;
}

bool failure_current(const RecoveryState& state) { return !state.failed_uri.empty(); }

// Shared by failed loads and gateway errors. The count goes up even when the address differs from
// the last one, and only a committed page or giving up after crashes resets it: three failures in
// a row schedule retries after 1, 2 and 4 s.
std::vector<Action> fail(RecoveryState& state, const std::string& uri) {
  state.failed_uri = uri;
  state.failures += 1;
  state.gave_up_after_crashes = false;
  return {act(Action::Type::ScheduleRetry, {}, LoadFailure::Other,
              retry_delay_seconds(state.failures))};
}

std::vector<Action> load_failed(RecoveryState& state, const Event& event) {
  std::vector<Action> actions = fail(state, event.uri);
  // The error page goes in front of the scheduled retry that fail() returned.
  actions.insert(actions.begin(), act(Action::Type::ShowErrorPage, event.uri, event.failure));
  return actions;
}

std::vector<Action> committed(RecoveryState& state, CommitKind commit, bool from_form) {
  // The gateway's page answered the form too: reloading it sends the form
  // again. Ours answered nothing.
  state.page_from_form = commit != CommitKind::OurErrorPage && from_form;
  // Our page or the gateway's shows the failure that is current. If the
  // failure was cleared meanwhile (a page committed first), this is a page
  // that was already on its way and nothing is to be retried.
  if (commit != CommitKind::Page) return {};
  // A page loaded: nothing automatic may replace it from now on.
  bool was_failed = failure_current(state);
  state.failed_uri.clear();
  state.failures = 0;
  state.crash_reload_pending = false;
  state.gave_up_after_crashes = false;
  if (!was_failed) return {};
  return {act(Action::Type::CancelRetry)};
}

std::vector<Action> retry_due(const RecoveryState& state) {
  if (!failure_current(state)) return {};
  // The failure stays current during the attempt: if it fails too, the count and the delay go on
  // growing.
  return {act(Action::Type::Load, state.failed_uri)};
}

std::vector<Action> network_back(const RecoveryState& state) {
  if (!failure_current(state)) return {};
  // The pending retry is dropped first, or its timer would start a second load of the same
  // address.
  return {act(Action::Type::CancelRetry), act(Action::Type::Load, state.failed_uri)};
}

std::vector<Action> web_process_ended(RecoveryState& state, const Event& event) {
  while (!state.crashes.empty() && event.now_ms - state.crashes.front() > CRASH_MEMORY_MS) {
    state.crashes.pop_front();
  }
  state.crashes.push_back(event.now_ms);
  // A reload would send the form again: our page says so and waits for the
  // user, whose retry loads the address plainly.
  if (state.page_from_form && !failure_current(state)) {
    state.crash_reload_pending = false;
    return {act(Action::Type::ShowErrorPage, event.uri, LoadFailure::FormNotResent)};
  }
  auto recent = static_cast<unsigned>(state.crashes.size());
  if (recent < CRASHES_BEFORE_GIVING_UP) {
    state.crash_reload_pending = true;
    return {act(Action::Type::ScheduleCrashReload, {}, LoadFailure::Other,
                crash_reload_delay_seconds(recent))};
  }
  // Reloading again would only lose what the user typed once more: our page
  // says so and waits for the user.
  std::string uri = failure_current(state) ? state.failed_uri : event.uri;
  bool was_failed = failure_current(state);
  state.failed_uri.clear();
  state.failures = 0;
  state.crash_reload_pending = false;
  state.gave_up_after_crashes = true;
  std::vector<Action> actions;
  if (was_failed) actions.push_back(act(Action::Type::CancelRetry));
  actions.push_back(act(Action::Type::ShowErrorPage, uri, LoadFailure::Crashed));
  return actions;
}

std::vector<Action> crash_reload_due(RecoveryState& state) {
  if (!state.crash_reload_pending) return {};
  // Cleared before acting, so a repeated timer event does not reload twice.
  state.crash_reload_pending = false;
  // Reloading our own page would show it with nothing behind it.
  if (failure_current(state)) return {act(Action::Type::Load, state.failed_uri)};
  return {act(Action::Type::Reload)};
}

const char* type_name(Action::Type type) {
  switch (type) {
    case Action::Type::ShowErrorPage:
      return "ShowErrorPage";
    case Action::Type::ScheduleRetry:
      return "ScheduleRetry";
    case Action::Type::CancelRetry:
      return "CancelRetry";
    case Action::Type::Load:
      return "Load";
    case Action::Type::ScheduleCrashReload:
      return "ScheduleCrashReload";
    case Action::Type::Reload:
      return "Reload";
  }
  return "?";
}

}  // namespace

std::vector<RecoveryAction> next_recovery_actions(RecoveryState& state,
                                                  const RecoveryEvent& event) {
  switch (event.type) {
    case Event::Type::LoadFailed:
      return load_failed(state, event);
    case Event::Type::GatewayError:
      // The server's own page stays visible while we wait.
      return fail(state, event.uri);
    case Event::Type::Committed:
      return committed(state, event.commit, event.from_form);
    case Event::Type::RetryDue:
      return retry_due(state);
    case Event::Type::NetworkBack:
      return network_back(state);
    case Event::Type::WebProcessEnded:
      return web_process_ended(state, event);
    case Event::Type::CrashReloadDue:
      return crash_reload_due(state);
  }
  return {};
}

std::ostream& operator<<(std::ostream& out, const RecoveryAction& action) {
  out << type_name(action.type);
  if (!action.uri.empty()) out << " " << action.uri;
  if (action.type == Action::Type::ShowErrorPage)
    out << " failure " << static_cast<int>(action.failure);
  if (action.type == Action::Type::ScheduleRetry ||
      action.type == Action::Type::ScheduleCrashReload) {
    out << " in " << action.delay_seconds << " s";
  }
  return out;
}

}  // namespace page
