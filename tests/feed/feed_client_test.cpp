/*
 * Runs a real feed client against local servers and checks both sides: the outcome the client
 * returns and the requests and connections the server recorded. The server's arguments choose how
 * it behaves, such as redirecting, stalling or refusing, and the client's settings choose its
 * origin, trusted roots, time limits and proxies. Most tests go through the fixture's CA and the
 * same two session cookies, and expect the same single record when a fetch succeeds. A server's
 * log covers all that reached it, so counts taken after several fetches are totals.
 */
#include "feed/feed_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "config/service.h"
#include "feed_outcome_printer.h"
#include "local_server.h"

namespace {

using feed::FeedOutcome;
using feed::FeedOutcomeKind;
using feed_test::LocalServer;
using namespace std::chrono_literals;

using Cookies = base::Result<std::vector<base::Cookie>>;
// Sent as one header in this order, "a=1; b=2", the text that the checks on Cookie look for.
const std::vector<base::Cookie> session_cookies = {{"a", "1"}, {"b", "2"}};

// What a fetch yields from a server left to its default answer: one unread record with id 1 and no
// texts.
const FeedOutcome one_record{FeedOutcomeKind::Accepted,
                             {feed::FeedRecord{1, false, std::nullopt, std::nullopt}}};

// The server logs headers as pairs of name and value. A map keeps the last of two equal names, so
// repeats can't be seen here and need a check on the size of the logged list. Indexing the result
// for an absent header gives an empty string; tests for absence therefore use count.
std::map<std::string, std::string> headers_of(const nlohmann::json& request) {
  std::map<std::string, std::string> headers;
  for (const auto& header : request["headers"]) {
    headers[header[0].get<std::string>()] = header[1].get<std::string>();
  }
  return headers;
}

class FeedClientTest : public testing::Test {
 protected:
  feed_test::TempDir ca_directory;
  // Members are initialised in order of declaration, so the directory must stay above the CA that
  // is written into it.
  feed_test::TestCa ca = feed_test::make_test_ca(ca_directory.path);

  feed::FeedClient client_for(const LocalServer& server) {
    // The test CA is passed even for a plain HTTP server, so one helper serves both kinds.
    return feed_test::make_client(feed_test::local_settings(server.origin(), ca.ca_pem));
  }
};

// The request exactly as the server saw it, over plain HTTP and over TLS.
class RequestShape : public FeedClientTest, public testing::WithParamInterface<bool> {};

TEST_P(RequestShape, IsOneGetWithTheSessionCookiesAndFixedHeaders) {
  const bool tls = GetParam();
  // A null CA makes the server speak plain HTTP; with one, it serves TLS.
  LocalServer server({}, tls ? &ca : nullptr);
  auto client = client_for(server);

  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["request_line"], "GET /notifications HTTP/1.1");
  const std::map<std::string, std::string> expected = {
      {"Host", "127.0.0.1:" + std::to_string(server.port())},
      {"User-Agent", std::string(DESKTOP_USER_AGENT)},
      {"Accept", "application/json"},
      {"X-Requested-With", "XMLHttpRequest"},
      {"Cookie", "a=1; b=2"},
  };
  // Comparing the whole map also catches headers that libcurl would add by itself.
  EXPECT_EQ(headers_of(requests[0]), expected);
  EXPECT_EQ(requests[0]["headers"].size(), expected.size()) << "a header was sent twice";
}

// Bool yields false and then true, hence one run named Http and one named Https.
INSTANTIATE_TEST_SUITE_P(HttpAndHttps, RequestShape, testing::Bool(), [](const auto& case_info) {
  return std::string(case_info.param ? "Https" : "Http");
});

TEST_F(FeedClientTest, SendsNothingWithoutASendableSession) {
  LocalServer server({});
  auto client = client_for(server);

  // An empty cookie list means that nobody is signed in, while an error means that the cookies
  // couldn't be read; callers can tell the two apart by the outcome.
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(std::vector<base::Cookie>{})).kind,
            FeedOutcomeKind::NoSession);
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(base::Error{"no web view"})).kind,
            FeedOutcomeKind::Unavailable);
  // A line break inside a value would start a header of its own in the request. The last value
  // needs its explicit length of 2, since the constructor would otherwise stop at the NUL and
  // produce a harmless "1".
  for (const std::string& bad_value :
       {std::string("1\r\nX-Injected: yes"), std::string("1\x7f"), std::string("1\0", 2)}) {
    EXPECT_EQ(feed::fetch_feed_with_cookies(
                  client, Cookies(std::vector<base::Cookie>{{"a", "1"}, {"b", bad_value}}))
                  .kind,
              FeedOutcomeKind::Unavailable);
  }
  // Checked before the good fetch below, which does connect. Zero connections shows that the
  // cookies are examined before the network is touched.
  EXPECT_EQ(server.accepted_connections(), 0);

  // The client is still good for a proper session afterwards.
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);
}

// A refusing status ends the fetch at the head: the server, which promised a
// large body and never sends it, sees the client go away.
class RefusingStatus : public FeedClientTest, public testing::WithParamInterface<int> {};

TEST_P(RefusingStatus, IsRejectedWithoutReadingTheBody) {
  LocalServer server({"--mode", "head-only", "--status", std::to_string(GetParam())});
  auto settings = feed_test::local_settings(server.origin(), ca.ca_pem);
  settings.body_timeout = 60s;  // a client waiting for the body would hang here
  auto client = feed_test::make_client(settings);

  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)).kind,
            FeedOutcomeKind::Rejected);
  // The outcome alone wouldn't prove that the transfer was dropped; this event comes from the
  // server's side of the connection.
  EXPECT_TRUE(server.wait_for_event("closed_before_body", 5s));
}

// 300 stands for the 3xx statuses that end a fetch: it counts as a refusal, like the 4xx and 5xx
// ones.
INSTANTIATE_TEST_SUITE_P(Statuses, RefusingStatus, testing::Values(300, 401, 404, 500, 503));

struct AnswerCase {
  const char* name;
  // Arguments handed to the local server as they are; an empty list would give its default
  // behaviour.
  std::vector<std::string> server;
  FeedOutcomeKind expected;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answer.name; }

class Answers : public FeedClientTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, AreSortedIntoOutcomes) {
  LocalServer server(GetParam().server);
  auto client = client_for(server);
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)).kind,
            GetParam().expected);
}

// The kinds follow from where the trouble lies: a readable answer that says success is false is
// Rejected, while a body that can't be read, a redirect to a scheme other than HTTP or HTTPS, or a
// body past the size limit is Unavailable. The file and ftp rows keep a server from steering the
// client to local files or other protocols.
INSTANTIATE_TEST_SUITE_P(
    Table, Answers,
    testing::Values(
        AnswerCase{"success_false",
                   {"--body", R"({"success": false, "data": []})"},
                   FeedOutcomeKind::Rejected},
        AnswerCase{"created_status_counts", {"--status", "201"}, FeedOutcomeKind::Accepted},
        AnswerCase{"empty_body", {"--body", ""}, FeedOutcomeKind::Unavailable},
        AnswerCase{"redirect_to_html_page", {"--mode", "html"}, FeedOutcomeKind::Unavailable},
        AnswerCase{"redirect_to_file_url",
                   {"--mode", "redirect-to", "--location", "file:///etc/hostname"},
                   FeedOutcomeKind::Unavailable},
        AnswerCase{"redirect_to_ftp_url",
                   {"--mode", "redirect-to", "--location", "ftp://127.0.0.1/notifications"},
                   FeedOutcomeKind::Unavailable},
        AnswerCase{"body_over_the_limit", {"--mode", "endless"}, FeedOutcomeKind::Unavailable}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(FeedClientTest, FollowsTenRedirectsButNotEleven) {
  for (const int redirects : {10, 11}) {
    SCOPED_TRACE(redirects);
    LocalServer server({"--mode", "redirects", "--redirects", std::to_string(redirects)});
    auto client = client_for(server);

    const auto outcome = feed::fetch_feed_with_cookies(client, Cookies(session_cookies));
    EXPECT_EQ(outcome, redirects == 10 ? one_record : FeedOutcome{});

    // Each hop went out, the last redirect of the eleven was not followed, and
    // the cookies stayed on the same host and port.
    const auto requests = server.requests();
    // Both rounds give eleven requests. Ten redirects need the first request and ten more, the
    // last of which gets the answer; with eleven, the eleventh request is answered by one more
    // redirect, and there the client stops.
    ASSERT_EQ(requests.size(), 11u);
    EXPECT_EQ(requests[10]["request_line"], "GET /r/10 HTTP/1.1");
    for (const auto& request : requests) EXPECT_EQ(headers_of(request)["Cookie"], "a=1; b=2");
  }
}

TEST_F(FeedClientTest, DropsTheCookiesOnARedirectToAnotherPortOrHost) {
  LocalServer elsewhere({});
  // Another port on the same host; the same port under another host name.
  const std::vector<std::pair<std::string, bool>> targets = {
      {elsewhere.origin() + "/notifications", false}, {"http://localhost:{port}/final", true}};
  for (const auto& [location, lands_on_itself] : targets) {
    SCOPED_TRACE(location);
    LocalServer redirecting({"--mode", "redirect-to", "--location", location});
    auto client = client_for(redirecting);
    EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);

    EXPECT_EQ(headers_of(redirecting.requests().at(0))["Cookie"], "a=1; b=2");
    // The first target lands on the shared server and the second on the redirecting one. In both
    // logs the landing request is the latest, hence back().
    const LocalServer& landing = lands_on_itself ? redirecting : elsewhere;
    const auto headers = headers_of(landing.requests().back());
    // The cookies are dropped, but the fixed headers below must survive the redirect.
    EXPECT_EQ(headers.count("Cookie"), 0u);
    EXPECT_EQ(headers.at("Accept"), "application/json");
    EXPECT_EQ(headers.at("User-Agent"), std::string(DESKTOP_USER_AGENT));
  }
}

TEST_F(FeedClientTest, KeepsTheCookiesOutOfAPlainTextRedirectFromTls) {
  // The redirect keeps the host and the port and changes just the scheme, so a rule that compared
  // host and port alone would send the session in plain text.
  LocalServer server({"--mode", "redirect-to", "--location", "http://127.0.0.1:{port}/final"}, &ca);
  auto client = client_for(server);
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(headers_of(requests[0])["Cookie"], "a=1; b=2");
  EXPECT_EQ(requests[1]["request_line"], "GET /final HTTP/1.1");
  EXPECT_EQ(headers_of(requests[1]).count("Cookie"), 0u);
}

TEST_F(FeedClientTest, GivesUpOnAServerThatNeverAnswers) {
  LocalServer server({"--mode", "silent"});
  // Over TLS the handshake itself never completes.
  for (const auto& origin :
       {server.origin(), "https://127.0.0.1:" + std::to_string(server.port())}) {
    SCOPED_TRACE(origin);
    auto settings = feed_test::local_settings(origin, ca.ca_pem);
    settings.head_timeout = 1s;
    settings.body_timeout = 30s;
    auto client = feed_test::make_client(settings);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)).kind,
              FeedOutcomeKind::Unavailable);
    const auto waited = std::chrono::steady_clock::now() - started;
    // libcurl's own clock may fire its timer a fraction of a millisecond
    // before ours has seen a whole second pass.
    EXPECT_GE(waited, 990ms);
    EXPECT_LT(waited, 5s) << "the head limit, not the body limit, ends the wait";
  }
  EXPECT_TRUE(server.wait_for_event("closed_unanswered", 5s));
}

TEST_F(FeedClientTest, GivesUpOnABodyThatStallsWithAFreshLimit) {
  LocalServer server({"--mode", "stall-body"});
  auto settings = feed_test::local_settings(server.origin(), ca.ca_pem);
  // The limits of the previous test are swapped. A head limit still running during the body would
  // hold the client for up to 30 seconds, and the elapsed time would show it.
  settings.head_timeout = 30s;
  settings.body_timeout = 1s;
  auto client = feed_test::make_client(settings);

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)).kind,
            FeedOutcomeKind::Unavailable);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 1s);
  EXPECT_LT(waited, 5s) << "the body limit, not the head limit, ends the wait";
  EXPECT_TRUE(server.wait_for_event("closed_in_body", 5s));
}

// After any failure at the server the same client fetches normally.
class FailureThenSuccess : public FeedClientTest,
                           public testing::WithParamInterface<const char*> {};

TEST_P(FailureThenSuccess, LeavesTheClientUsable) {
  // The fault applies to the first connection alone. The second fetch must not go over a
  // connection that was abandoned halfway, or it would read the remains of the first answer.
  LocalServer server({"--first-mode", GetParam()});
  auto client = client_for(server);
  EXPECT_NE(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)).kind,
            FeedOutcomeKind::Accepted);
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);
}

INSTANTIATE_TEST_SUITE_P(FirstConnection, FailureThenSuccess,
                         testing::Values("silent", "stall-body", "endless", "head-only"),
                         [](const auto& case_info) {
                           std::string name = case_info.param;
                           // GoogleTest doesn't accept hyphens in test names, so "stall-body"
                           // becomes "stallbody".
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(FeedClientTest, TwentyFetchesShareOneConnection) {
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    LocalServer server({}, tls ? &ca : nullptr);
    auto client = client_for(server);
    for (int fetch = 0; fetch < 20; ++fetch) {
      // Stops at the first failure, because the totals below mean nothing unless all twenty
      // fetches went through.
      ASSERT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);
    }
    EXPECT_EQ(server.requests().size(), 20u);
    // One connection for twenty requests means that the client keeps it open between fetches; over
    // TLS this also spares nineteen handshakes.
    EXPECT_EQ(server.accepted_connections(), 1);
  }
}

TEST_F(FeedClientTest, VerifiesTheChainAndTheHostName) {
  LocalServer server({}, &ca);
  // Trusted CA, but the certificate names 127.0.0.1 and not localhost.
  const std::string by_name = "https://localhost:" + std::to_string(server.port());
  // The roots are the right ones here, so the host name is the sole reason for the failure.
  auto wrong_name = feed_test::make_client(feed_test::local_settings(by_name, ca.ca_pem));
  EXPECT_EQ(feed::fetch_feed_with_cookies(wrong_name, Cookies(session_cookies)).kind,
            FeedOutcomeKind::Unavailable);

  // Right name, but a root set without the test CA.
  feed_test::TempDir other_directory;
  const auto other_ca = feed_test::make_test_ca(other_directory.path);
  // The reverse case: the address matches the certificate, and the chain leads to a CA that this
  // client doesn't know.
  auto untrusted =
      feed_test::make_client(feed_test::local_settings(server.origin(), other_ca.ca_pem));
  EXPECT_EQ(feed::fetch_feed_with_cookies(untrusted, Cookies(session_cookies)).kind,
            FeedOutcomeKind::Unavailable);

  // Covers both attempts, and shows that verification comes before the request with its cookies is
  // sent.
  EXPECT_TRUE(server.requests().empty()) << "a request went out over an unverified connection";
}

TEST_F(FeedClientTest, UsesTheProxyOfTheRequestsSchemeUnlessExcluded) {
  LocalServer service({});
  LocalServer proxy({});
  auto settings = feed_test::local_settings(service.origin(), ca.ca_pem);
  settings.proxies.http_proxy = proxy.origin();
  settings.proxies.https_proxy = "http://127.0.0.1:9";  // not for this plain HTTP origin
  {
    auto client = feed_test::make_client(settings);
    EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);
    // The proxy is an ordinary local server that answers by itself, so the fetch succeeds while
    // the service's log stays empty. A proxied plain HTTP request carries the full URL in its
    // request line, not just the path.
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0]["request_line"],
              "GET " + service.origin() + "/notifications HTTP/1.1");
    EXPECT_EQ(headers_of(proxy.requests()[0])["Cookie"], "a=1; b=2");
    EXPECT_TRUE(service.requests().empty());
  }
  settings.proxies.no_proxy = "127.0.0.1";
  // A new client is built because the exclusion was added to the settings after the first one was
  // made.
  auto client = feed_test::make_client(settings);
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);
  EXPECT_EQ(service.requests().size(), 1u);
  // Still the one request from the first client: the second fetch went straight to the service.
  EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST_F(FeedClientTest, ReachesAnHttpsOriginThroughAConnectTunnel) {
  LocalServer service({}, &ca);
  LocalServer proxy({"--mode", "tunnel"});
  auto settings = feed_test::local_settings(service.origin(), ca.ca_pem);
  settings.proxies.https_proxy = proxy.origin();
  settings.proxies.http_proxy = "http://127.0.0.1:9";  // not for this HTTPS origin
  auto client = feed_test::make_client(settings);

  EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)), one_record);
  ASSERT_EQ(proxy.requests().size(), 1u);
  // For an HTTPS origin the proxy is told just the host and port; the request itself travels
  // encrypted through the tunnel.
  EXPECT_EQ(proxy.requests()[0]["request_line"],
            "CONNECT 127.0.0.1:" + std::to_string(service.port()) + " HTTP/1.1");
  EXPECT_EQ(headers_of(proxy.requests()[0]).count("Cookie"), 0u) << "cookies leaked to the proxy";
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(headers_of(service.requests()[0])["Cookie"], "a=1; b=2");
}

// The proxy's status says nothing about the session, so even a 407 must not come out as Rejected,
// which is kept for answers from the service.
TEST_F(FeedClientTest, TreatsAProxyThatRefusesTheTunnelAsATransportFailure) {
  LocalServer service({}, &ca);
  for (const char* status : {"407", "502"}) {
    SCOPED_TRACE(status);
    LocalServer proxy({"--mode", "tunnel", "--status", status});
    auto settings = feed_test::local_settings(service.origin(), ca.ca_pem);
    // With no proxy set for HTTPS itself, all_proxy applies to this origin.
    settings.proxies.all_proxy = proxy.origin();
    auto client = feed_test::make_client(settings);
    EXPECT_EQ(feed::fetch_feed_with_cookies(client, Cookies(session_cookies)).kind,
              FeedOutcomeKind::Unavailable);
  }
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
