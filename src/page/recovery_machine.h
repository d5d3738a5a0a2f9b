#pragma once

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "page/load_recovery.h"

namespace page {

// What a load committed, as the shell tells it apart.
enum class CommitKind {
  Page,          // a page of the site or of another one
  OurErrorPage,  // the page load_failure_page wrote
  GatewayError,  // the service's own 502/503/504 page
};

struct RecoveryEvent {
  enum class Type {
    LoadFailed,       // a load failed (classify_load_failure gave a failure)
    GatewayError,     // decide_response said ShowThenRetry
    Committed,        // a load committed
    RetryDue,         // the timer of ScheduleRetry ran out
    NetworkBack,      // the network became available
    WebProcessEnded,  // the web process ended, not at our request
    CrashReloadDue,   // the timer of ScheduleCrashReload ran out
  };
  Type type;
  std::string uri;  // LoadFailed, GatewayError: what failed; WebProcessEnded: the view's address
  LoadFailure failure = LoadFailure::Other;  // LoadFailed
  CommitKind commit = CommitKind::Page;      // Committed
  bool from_form = false;                    // Committed: a form's POST brought the page
  std::int64_t now_ms = 0;                   // WebProcessEnded: monotonic time
};

struct RecoveryAction {
  enum class Type {
    ShowErrorPage,        // load_failure_page(uri, failure) in place of uri
    ScheduleRetry,        // RetryDue after delay_seconds
    CancelRetry,          // drop a pending ScheduleRetry
    Load,                 // load uri
    ScheduleCrashReload,  // CrashReloadDue after delay_seconds
    Reload,               // reload what the view shows
  };
  Type type;
  std::string uri;                           // ShowErrorPage, Load
  LoadFailure failure = LoadFailure::Other;  // ShowErrorPage
  // ScheduleRetry, ScheduleCrashReload (a schedule replaces the pending one of its kind)
  unsigned delay_seconds = 0;

  bool operator==(const RecoveryAction&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RecoveryAction& action);

// Crashes counted within this time; the third one stops the reloading.
inline constexpr std::int64_t CRASH_MEMORY_MS = 120'000;
inline constexpr unsigned CRASHES_BEFORE_GIVING_UP = 3;

// One per view.
struct RecoveryState {
  std::string failed_uri;  // empty unless a failure is current (our page or the gateway's shows it)
  unsigned failures = 0;   // consecutive failures of the current one
  bool crash_reload_pending = false;
  bool gave_up_after_crashes = false;  // our page shows the crash; only the user brings it back
  std::deque<std::int64_t> crashes;    // times of the recent crashes
  // The page shown (a page or the gateway's) came from a form's POST:
  // reloading it sends the form again, which only the user may choose.
  bool page_from_form = false;
};

// Stale timer events (RetryDue, CrashReloadDue that arrive after a page
// committed) give nothing, so the shell may let such timers run out.
std::vector<RecoveryAction> next_recovery_actions(RecoveryState& state, const RecoveryEvent& event);

}  // namespace page
