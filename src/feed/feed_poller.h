#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/cookie.h"
#include "base/result.h"

namespace feed {

// Gives the cookies that the main window's web view would send to the URL,
// waiting for them; an error when there is no such window or the store
// cannot be read. Called on the poller thread.
using CookieReader = std::function<base::Result<std::vector<base::Cookie>>(std::string_view url)>;

// Starts the poller on a new detached thread that takes the reader over, and
// returns at once. A thread that cannot be created is a fatal error.
void start_feed_poller(CookieReader read_cookies);

// The poller thread's body: every 45 seconds, fetch the feed and hand the new
// unread notifications to the desktop. Returns only when no feed client can
// be created.
void run_feed_poller(const CookieReader& read_cookies);

}  // namespace feed
