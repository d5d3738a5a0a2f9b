#pragma once

#include "feed/feed_client.h"
#include "shell/application.h"

namespace feed {

// Asks the main window's web view for the cookies of the service origin and
// fetches the feed with them. Never throws, logs or shows anything.
FeedOutcome fetch_feed(FeedClient& client, const shell::AppHandle& app);

}  // namespace feed
