#include "feed/fetch_feed.h"

#include <string>

#include "config/service.h"
#include "shell/window.h"

namespace feed {

FeedOutcome fetch_feed(FeedClient& client, const shell::AppHandle& app) {
  const auto window = shell::find_window(app, MAIN_WINDOW_LABEL);
  if (!window) return {FeedOutcomeKind::Unavailable, {}};
  // The origin's root page is the URL whose cookies the feed request carries.
  return fetch_feed_with_cookies(client,
                                 shell::read_cookies(*window, client.settings.origin + "/"));
}

}  // namespace feed
