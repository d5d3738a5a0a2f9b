#pragma once

#include "shell/application.h"

namespace feed {

// Starts the poller on a new detached thread that takes the handle over, and
// returns at once. A thread that cannot be created is a fatal error.
void start_feed_poller(shell::AppHandle app);

// The poller thread's body: every 45 seconds, fetch the feed and hand the new
// unread notifications to the desktop. Returns only when no feed client can
// be created.
void run_feed_poller(shell::AppHandle app);

}  // namespace feed
