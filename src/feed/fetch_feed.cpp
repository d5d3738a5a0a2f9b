#include "feed/fetch_feed.h"

#include <string>

namespace feed {

FeedOutcome fetch_feed(FeedClient& client, const CookieReader& read_cookies) {
  // The origin's root page is the URL whose cookies the feed request carries.
  return fetch_feed_with_cookies(client, read_cookies(client.settings.origin + "/"));
}

}  // namespace feed
