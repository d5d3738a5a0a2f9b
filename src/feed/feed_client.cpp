#include "feed/feed_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "config/service.h"
#include "feed/cookie_line.h"
#include "feed/desktop_proxy.h"
#include "feed/feed_answer.h"
#include "feed/public_roots.h"

namespace feed {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view FEED_PATH = "/notifications";

// What one request/response exchange has seen so far. Reset for every hop of
// a redirect chain except the head deadline, which covers the whole chain.
struct Exchange {
  Clock::time_point head_deadline;
  std::optional<Clock::time_point> body_deadline;  // set once the final head is in
  std::chrono::milliseconds body_timeout{0};
  std::size_t max_body_bytes = 0;

  int status = 0;
  bool location_seen = false;
  bool final_head_seen = false;
  bool status_refused = false;  // final status outside 2xx: the body is left unread
  // Not a string: a string's reserve may double past what was asked for.
  std::vector<char> body;
  std::size_t discarded_bytes = 0;  // body of a redirect response
};

void start_hop(Exchange& exchange) {
  exchange.status = 0;
  exchange.location_seen = false;
  exchange.final_head_seen = false;
  exchange.status_refused = false;
  exchange.body_deadline.reset();
  exchange.body.clear();
  exchange.discarded_bytes = 0;
}

bool starts_with_case_insensitive(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

bool is_redirect(const Exchange& exchange) {
  return exchange.status >= 300 && exchange.status < 400 && exchange.location_seen;
}

// Called once per header line of every response, 1xx and redirects included;
// the empty line ends a head.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);

  // Trailers of a chunked body come after the final head; nothing in them counts.
  if (exchange.final_head_seen) return length;
  if (starts_with_case_insensitive(line, "HTTP/")) {
    exchange.status = 0;
    exchange.location_seen = false;
    const auto space = line.find(' ');
    if (space != std::string_view::npos && line.size() >= space + 4) {
      std::from_chars(line.data() + space + 1, line.data() + space + 4, exchange.status);
    }
  } else if (starts_with_case_insensitive(line, "location:")) {
    exchange.location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    if (exchange.status >= 100 && exchange.status < 200) return length;
    if (is_redirect(exchange)) return length;
    exchange.final_head_seen = true;
    if (exchange.status < 200 || exchange.status > 299) {
      exchange.status_refused = true;
      return 0;  // ends the transfer before any of the body is read
    }
    exchange.body_deadline = Clock::now() + exchange.body_timeout;
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (!exchange.final_head_seen) {
    exchange.discarded_bytes += length;
    return exchange.discarded_bytes > exchange.max_body_bytes ? 0 : length;
  }
  if (length > exchange.max_body_bytes - exchange.body.size()) return 0;
  try {
    // Room for the longest body is set aside once: only the pages that are
    // written become resident, and growing by copies would leave the
    // allocator holding up to another bound's worth of freed blocks.
    if (exchange.body.capacity() < exchange.max_body_bytes) {
      exchange.body.reserve(exchange.max_body_bytes);
    }
    exchange.body.insert(exchange.body.end(), data, data + length);
  } catch (...) {
    return 0;  // nothing may unwind through the C library
  }
  return length;
}

// libcurl calls this at least about once a second while a transfer runs, also
// while nothing arrives; a non-zero answer aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& exchange = *static_cast<const Exchange*>(user);
  const auto deadline = exchange.body_deadline.value_or(exchange.head_deadline);
  return Clock::now() >= deadline ? 1 : 0;
}

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, CurlSlistDeleter>;

bool append_header(HeaderList& list, const std::string& line) {
  curl_slist* extended = curl_slist_append(list.get(), line.c_str());
  if (extended == nullptr) return false;
  (void)list.release();
  list.reset(extended);
  return true;
}

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string port;  // the scheme's default when the URL names none
};

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<UrlParts> split_url(const std::string& text) {
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  UrlParts parts;
  const auto read = [&](CURLUPart part, unsigned flags, std::string& into) {
    char* value = nullptr;
    if (curl_url_get(url.get(), part, &value, flags) != CURLUE_OK) return false;
    into = value;
    curl_free(value);
    return true;
  };
  if (!read(CURLUPART_SCHEME, 0, parts.scheme) || !read(CURLUPART_HOST, 0, parts.host) ||
      !read(CURLUPART_PORT, CURLU_DEFAULT_PORT, parts.port)) {
    return std::nullopt;
  }
  std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return parts;
}

// The session cookies go only to the origin's own host and port, and never
// in clear text after the origin was reached over TLS.
bool may_carry_cookies(const UrlParts& hop, const UrlParts& origin) {
  if (hop.host != origin.host || hop.port != origin.port) return false;
  return !(origin.scheme == "https" && hop.scheme != "https");
}

// The options that stay the same for every request of the client's life.
bool set_fixed_options(CURL* curl, const FeedClientSettings& settings) {
  bool ok = true;
  const auto set = [&](CURLcode result) { ok = ok && result == CURLE_OK; };
  set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  set(curl_easy_setopt(curl, CURLOPT_USERAGENT, settings.user_agent.c_str()));
  // Redirects are followed by request_feed itself, hop by hop, so that each
  // hop gets its own proxy and the Cookie decision.
  set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L));
  // Only the settings' roots, lent to each exchange by perform_hop: the
  // system bundle and directory that libcurl would otherwise read by default
  // are switched off explicitly.
  set(curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr));
  set(curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr));
  set(curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO, nullptr));
  set(curl_easy_setopt(curl, CURLOPT_PROXY_CAPATH, nullptr));
  set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L));
  // The answer of a proxy to CONNECT is not the service's: keep it out of the
  // header callback, so that a refusing proxy is a transport failure.
  set(curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header));
  set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body));
  set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress));
  return ok;
}

// Sends one request of a redirect chain; false on any transport failure.
bool perform_hop(CURL* curl, const FeedClientSettings& settings, Exchange& exchange,
                 const std::string& url, const UrlParts& parts, const curl_slist* headers) {
  start_hop(exchange);
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(exchange.head_deadline - Clock::now());
  if (left.count() <= 0) return false;
  // A backstop in case progress calls stall; the precise limits are the
  // deadlines checked in on_progress.
  const auto backstop = left + settings.body_timeout + std::chrono::seconds(1);
  const RequestProxy route = proxy_for_request(
      settings.desktop_proxies ? settings.desktop_proxies(url) : std::vector<std::string>{},
      settings.proxies, parts.scheme);

  // The roots are lent rather than copied: two copies of some 200 KiB would
  // otherwise stay in the handle all day. The loan is made for every exchange
  // and ended after it.
  curl_blob roots{};
  roots.data = const_cast<char*>(settings.root_certificates_pem.data());
  roots.len = settings.root_certificates_pem.size();
  roots.flags = CURL_BLOB_NOCOPY;

  bool ok = true;
  const auto set = [&](CURLcode result) { ok = ok && result == CURLE_OK; };
  set(curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots));
  set(curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO_BLOB, &roots));
  set(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(curl, CURLOPT_PROXY, route.proxy.c_str()));
  set(curl_easy_setopt(curl, CURLOPT_NOPROXY, route.no_proxy.c_str()));
  set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
  set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left.count())));
  set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(backstop.count())));
  set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange));
  set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange));
  set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange));
  if (!ok) return false;
  const CURLcode result = curl_easy_perform(curl);
  // Nothing of this exchange may be reached through the handle afterwards.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, nullptr);
  curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO_BLOB, nullptr);
  return result == CURLE_OK || exchange.status_refused;
}

}  // namespace

void CurlEasyDeleter::operator()(CURL* handle) const { curl_easy_cleanup(handle); }

FeedClientSettings production_feed_client_settings() {
  return FeedClientSettings{
      .origin = std::string(config::service_origin()),
      .user_agent = std::string(DESKTOP_USER_AGENT),
      .root_certificates_pem = public_root_certificates_pem(),
      .head_timeout = std::chrono::seconds(15),
      .body_timeout = std::chrono::seconds(15),
      .max_body_bytes = std::size_t{32} * 1024 * 1024,
      .max_redirects = 10,
      .proxies = read_proxy_environment(),
      .desktop_proxies = [](const std::string& url) { return desktop_proxies_for(url); },
  };
}

base::Result<FeedClient> create_feed_client(FeedClientSettings settings) {
  static std::once_flag global_setup;
  static CURLcode global_result = CURLE_OK;
  std::call_once(global_setup, [] { global_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_result != CURLE_OK) {
    return base::Error{std::string("HTTP layer set-up failed: ") +
                       curl_easy_strerror(global_result)};
  }
  FeedClient client{std::move(settings), std::unique_ptr<CURL, CurlEasyDeleter>(curl_easy_init())};
  if (!client.handle) return base::Error{"HTTP client could not be created"};
  if (!set_fixed_options(client.handle.get(), client.settings)) {
    return base::Error{"HTTP client settings were refused"};
  }
  return client;
}

base::Result<FeedClient> create_feed_client() {
  return create_feed_client(production_feed_client_settings());
}

namespace {

// One request of the feed with this cookie line, redirects followed here.
FeedOutcome request_feed(FeedClient& client, const std::string& cookie_line) {
  const FeedOutcome unavailable{FeedOutcomeKind::Unavailable, {}};
  if (!is_valid_header_value(cookie_line)) return unavailable;

  const FeedClientSettings& settings = client.settings;
  std::string url = settings.origin + std::string(FEED_PATH);
  const auto origin_parts = split_url(url);
  if (!origin_parts) return unavailable;

  // Setting Accept replaces libcurl's own "Accept: */*".
  HeaderList with_cookie;
  HeaderList without_cookie;
  for (const char* line : {"Accept: application/json", "X-Requested-With: XMLHttpRequest"}) {
    if (!append_header(with_cookie, line) || !append_header(without_cookie, line)) {
      return unavailable;
    }
  }
  if (!append_header(with_cookie, "Cookie: " + cookie_line)) return unavailable;

  Exchange exchange;
  exchange.head_deadline = Clock::now() + settings.head_timeout;
  exchange.body_timeout = settings.body_timeout;
  exchange.max_body_bytes = settings.max_body_bytes;
  CURL* curl = client.handle.get();

  auto parts = *origin_parts;
  for (int redirects = 0;; ++redirects) {
    const curl_slist* headers =
        may_carry_cookies(parts, *origin_parts) ? with_cookie.get() : without_cookie.get();
    if (!perform_hop(curl, settings, exchange, url, parts, headers)) return unavailable;
    if (exchange.status_refused) return {FeedOutcomeKind::Rejected, {}};

    char* next = nullptr;
    if (is_redirect(exchange) &&
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next != nullptr) {
      if (redirects == settings.max_redirects) return unavailable;
      url = next;
      const auto next_parts = split_url(url);
      if (!next_parts || (next_parts->scheme != "http" && next_parts->scheme != "https")) {
        return unavailable;
      }
      parts = *next_parts;
      continue;
    }
    // A 3xx without a usable Location ends the chain with its own status.
    if (exchange.status < 200 || exchange.status > 299) return {FeedOutcomeKind::Rejected, {}};
    if (!exchange.final_head_seen) return unavailable;
    return read_feed_answer(std::string_view(exchange.body.data(), exchange.body.size()));
  }
}

}  // namespace

FeedOutcome fetch_feed_with_cookies(FeedClient& client,
                                    const base::Result<std::vector<base::Cookie>>& cookies) {
  if (!cookies) return {FeedOutcomeKind::Unavailable, {}};
  if (cookies.value().empty()) return {FeedOutcomeKind::NoSession, {}};
  try {
    return request_feed(client, render_cookie_line(cookies.value()));
  } catch (...) {
    // Only memory exhaustion can throw here; the fetch ends like any failure.
    return {FeedOutcomeKind::Unavailable, {}};
  }
}

}  // namespace feed
