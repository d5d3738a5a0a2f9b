#pragma once

#include "feed/feed_client.h"
#include "feed/feed_poller.h"

namespace feed {

// Asks for the cookies of the service origin and fetches the feed with them.
// Never throws, logs or shows anything.
FeedOutcome fetch_feed(FeedClient& client, const CookieReader& read_cookies);

}  // namespace feed
