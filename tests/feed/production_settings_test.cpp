/*
 * Checks the feed client's production settings first by value and then by what a client built from
 * them does. The fetch tests change only the origin and the proxies and run against a local
 * server, so the time limits, the body bound and the root certificates at work are the production
 * ones. The last test puts a test CA into the system's certificate store inside a forked child,
 * which reports its finding to the parent through its exit code.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <curl/curl.h>

#include "config/service.h"
#include "feed/feed_client.h"
#include "feed/public_roots.h"
#include "feed_outcome_printer.h"
#include "local_server.h"

namespace {

using feed::FeedOutcomeKind;
using feed_test::LocalServer;
using namespace std::chrono_literals;

using Cookies = base::Result<std::vector<base::Cookie>>;
const Cookies session_cookies(std::vector<base::Cookie>{{"session", "s3cr3t"}});

// Both proxy sources are emptied so that the machine's own proxy settings cannot come between the
// client and the local server.
feed::FeedClientSettings production_settings_for(const std::string& origin) {
  auto settings = feed::production_feed_client_settings();
  settings.origin = origin;
  settings.proxies = {};
  settings.desktop_proxies = {};
  return settings;
}

TEST(ProductionSettings, AreTheServiceTheAgentAndTheFixedLimits) {
  const auto settings = feed::production_feed_client_settings();
  EXPECT_EQ(settings.origin, config::service_origin());
  EXPECT_EQ(settings.user_agent, DESKTOP_USER_AGENT);
  EXPECT_EQ(settings.head_timeout, 15s);
  EXPECT_EQ(settings.body_timeout, 15s);
  EXPECT_EQ(settings.max_body_bytes, 32u * 1024 * 1024);
  EXPECT_EQ(settings.max_redirects, 10);
  EXPECT_EQ(settings.root_certificates_pem, feed::public_root_certificates_pem());
  EXPECT_TRUE(settings.desktop_proxies) << "the feed would not follow the desktop's proxy";
  EXPECT_TRUE(feed::create_feed_client().ok());
}

TEST(ProductionSettings, GiveUpOnASilentServerAfterFifteenSeconds) {
  LocalServer server({"--mode", "silent"});
  auto client = feed_test::make_client(production_settings_for(server.origin()));

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, session_cookies).kind,
            FeedOutcomeKind::Unavailable);
  const auto waited = std::chrono::steady_clock::now() - started;
  // A failed connection would also give Unavailable, but at once, so the lower bound shows that a
  // time limit ended the fetch. The upper one would catch head and body limits that add up: 15 +
  // 15 = 30 s.
  EXPECT_GE(waited, 15s);
  EXPECT_LT(waited, 18s);
}

TEST(ProductionSettings, EndABodyLargerThan32MiBAsUnavailable) {
  LocalServer server({"--mode", "endless"});
  auto client = feed_test::make_client(production_settings_for(server.origin()));
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, session_cookies).kind,
            FeedOutcomeKind::Unavailable);
  EXPECT_TRUE(server.wait_for_event("closed_in_body", 10s));
}

class PublicRoots : public testing::Test {
 protected:
  // Must stay declared before ca, whose initializer uses its path: members are initialized in
  // order of declaration.
  feed_test::TempDir directory;
  feed_test::TestCa ca = feed_test::make_test_ca(directory.path);
};

TEST_F(PublicRoots, AreReadableTogetherWithAnAddedRoot) {
  // The built-in set parses: with the test CA appended, the test server is
  // trusted, and without it, it is not.
  LocalServer server({}, &ca);
  auto settings = production_settings_for(server.origin());
  auto plain = feed_test::make_client(settings);
  EXPECT_EQ(feed::fetch_feed_with_cookies(plain, session_cookies).kind,
            FeedOutcomeKind::Unavailable);
  // The newline keeps the last line of one PEM text and the first of the next apart. The joined
  // string outlives the client made from it.
  const std::string extended_roots = std::string(settings.root_certificates_pem) + "\n" + ca.ca_pem;
  settings.root_certificates_pem = extended_roots;
  auto extended = feed_test::make_client(settings);
  EXPECT_EQ(feed::fetch_feed_with_cookies(extended, session_cookies).kind,
            FeedOutcomeKind::Accepted);
}

// libcurl takes any return value other than the number of bytes passed in as a write error, and
// without a callback it would print the body to stdout.
std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Exit codes of the child that runs in its own mount namespace.
enum ChildResult {
  Refused = 0,
  SystemDidNotTrustTestCa = 10,
  ProductionClientAccepted = 11,
  NoUnshare = 77,
  NoPrivateMounts = 78,
  NoBindMount = 79,
};

TEST_F(PublicRoots, RefuseATestRootThatTheSystemStoreTrusts) {
  // A system store that holds only the test CA, as a bundle and as a hashed
  // directory entry.
  const auto store = directory.path / "certs";
  std::filesystem::create_directory(store);
  std::filesystem::copy_file(ca.ca_pem_file, store / "ca-certificates.crt");
  // OpenSSL finds a CA in a directory by its subject hash plus a number, 0 for the first with that
  // hash. The link is relative, so it also resolves when the store is seen at /etc/ssl/certs.
  const std::string rehash =
      "cd '" + store.string() +
      "' && ln -s ca-certificates.crt \"$(openssl x509 -hash -noout -in ca-certificates.crt).0\"";
  ASSERT_EQ(std::system(rehash.c_str()), 0);

  LocalServer server({}, &ca);
  const std::string origin = server.origin();
  const std::string url = origin + "/notifications";

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves through _exit on every path, so it never runs the destructors of the
    // fixture and the server it inherited from the parent.
    if (unshare(CLONE_NEWNS) != 0) _exit(NoUnshare);
    // Must come before the bind mount: where the root mount is shared, the bind would otherwise
    // spread to the parent's namespace and cover the real store.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(NoPrivateMounts);
    if (mount(store.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) _exit(NoBindMount);
    setenv("SSL_CERT_FILE", (store / "ca-certificates.crt").c_str(), 1);
    setenv("SSL_CERT_DIR", store.c_str(), 1);

    // Control: an HTTP client with the distribution's defaults trusts the test CA here.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard_body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Any HTTP status counts as success here, since only the TLS trust matters. The time limit
    // keeps a stuck transfer from holding up the parent in waitpid.
    const CURLcode control = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (control != CURLE_OK) _exit(SystemDidNotTrustTestCa);

    auto client = feed::create_feed_client(production_settings_for(origin));
    // Refused thus needs both a client that could be built and a fetch that ended as Unavailable.
    if (!client || feed::fetch_feed_with_cookies(client.value(), session_cookies).kind !=
                       FeedOutcomeKind::Unavailable) {
      _exit(ProductionClientAccepted);
    }
    _exit(Refused);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // GTEST_SKIP returns from the test, so the checks below run only when the child got past its
  // mounts.
  switch (WEXITSTATUS(status)) {
    case NoUnshare:
      GTEST_SKIP() << "cannot make a private mount namespace (unshare(CLONE_NEWNS) needs root)";
    case NoPrivateMounts:
    case NoBindMount:
      GTEST_SKIP() << "cannot bind-mount a test store over /etc/ssl/certs in a private namespace";
    default:
      break;
  }
  EXPECT_NE(WEXITSTATUS(status), SystemDidNotTrustTestCa)
      << "the control transfer failed: the test store was not in effect";
  EXPECT_EQ(WEXITSTATUS(status), Refused) << "the production client trusted the test CA";
  // Only the control's request reached the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
