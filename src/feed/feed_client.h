#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "base/cookie.h"
#include "base/result.h"
#include "feed/feed_outcome.h"
#include "feed/proxy_environment.h"

namespace feed {

// Everything the HTTP client of the feed is built from.
struct FeedClientSettings {
  std::string origin;      // scheme, host, optional port; the feed is origin + "/notifications"
  std::string user_agent;  // sent as User-Agent on every request
  // The only trusted certificate authorities, as PEM. Not copied: the text
  // outlives the client (the built-in set in the binary's read-only data, or
  // a test's own), so no heap copy of some 200 KiB stays all day.
  std::string_view root_certificates_pem;
  std::chrono::milliseconds head_timeout{0};  // to the final response head, redirects included
  std::chrono::milliseconds body_timeout{0};  // for the body, from when reading it begins
  std::size_t max_body_bytes = 0;             // a longer body is a read error
  int max_redirects = 0;
  ProxyEnvironment proxies;
  // The desktop's proxies for a URL (see proxy_for_request); none when unset.
  std::function<std::vector<std::string>(const std::string& url)> desktop_proxies;
};

// The settings of the program's feed client: the service origin, the desktop
// user agent, the built-in public roots, 15 s + 15 s, 32 MiB, 10 redirects and
// the desktop's proxies, else those of the environment.
FeedClientSettings production_feed_client_settings();

struct CurlEasyDeleter {
  void operator()(CURL* handle) const;
};

// Owns one HTTP client whose connections are kept for reuse between fetches.
// Used by one thread at a time.
struct FeedClient {
  FeedClientSettings settings;
  std::unique_ptr<CURL, CurlEasyDeleter> handle;
};

base::Result<FeedClient> create_feed_client(FeedClientSettings settings);
base::Result<FeedClient> create_feed_client();

// The fetch once the cookies of the service origin have been asked for: an
// error gives Unavailable, no cookie gives NoSession without a request, and
// otherwise the feed is requested with them and its answer sorted.
FeedOutcome fetch_feed_with_cookies(FeedClient& client,
                                    const base::Result<std::vector<base::Cookie>>& cookies);

}  // namespace feed
