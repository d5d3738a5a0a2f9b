#pragma once

#include <string>

#include "notify/launcher_count.h"

namespace notify {

// The launcher entry that docks match our signals to: our desktop entry.
std::string launcher_application_uri();

// Shows the count on the application's launcher icon: the signal "Update" of
// com.canonical.Unity.LauncherEntry, broadcast on the session bus. Docks keep
// what a sender said only while that sender stays on the bus, and never ask
// again, so every call goes out on the one connection this process keeps for
// its whole life (opened at the first call, and again only if the bus closed
// it). Blocks only while connecting, at most ten seconds; a failure sends
// nothing and is not reported. Callable from any thread.
void publish_launcher_count(const LauncherCount& count);

// Shows the progress of the running downloads on the same icon, through the
// same signal and connection. Each signal carries only its own properties
// ("progress", "progress-visible"; the count's carry only "count" and
// "count-visible"), and docks merge what a sender said, so neither clobbers
// the other. Returns at once: the signal goes out from a worker, and always
// with the latest progress given, so that an older one never follows a newer.
void publish_launcher_progress(const LauncherProgress& progress);

// At the end of the process: hides the count and the progress if this process
// ever published them, waiting a moment for the signal to be written, and lets nothing be
// published after it.
void hide_launcher_count_at_exit();

}  // namespace notify
