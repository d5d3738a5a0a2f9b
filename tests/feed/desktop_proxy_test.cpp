// The feed through a proxy that only the desktop's settings name, with GIO's
// desktop resolver reading an in-memory settings store: the page and the feed
// take the same road.
#include <gio/gio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "feed/desktop_proxy.h"
#include "feed/feed_client.h"
#include "local_server.h"

namespace {

using feed_test::LocalServer;

const std::vector<base::Cookie> SESSION = {{"a", "1"}};

void apply_settings_changes() {
  // The resolver learns of changes through signals on this thread's context.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(DesktopProxy, TheFeedGoesThroughTheProxyOfTheDesktopsSettings) {
  feed_test::TempDir ca_directory;
  const auto ca = feed_test::make_test_ca(ca_directory.path);
  LocalServer service({});
  LocalServer proxy({});

  GSettings* settings = g_settings_new("org.gnome.system.proxy");
  GSettings* http = g_settings_get_child(settings, "http");
  g_settings_set_string(settings, "mode", "manual");
  g_settings_set_strv(settings, "ignore-hosts", nullptr);
  g_settings_set_string(http, "host", "127.0.0.1");
  g_settings_set_int(http, "port", proxy.port());
  apply_settings_changes();

  auto client_settings = feed_test::local_settings(service.origin(), ca.ca_pem);
  client_settings.desktop_proxies = [](const std::string& url) {
    return feed::desktop_proxies_for(url);
  };
  auto client = feed_test::make_client(client_settings);
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, SESSION).kind, feed::FeedOutcomeKind::Accepted);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0]["request_line"],
            "GET " + service.origin() + "/notifications HTTP/1.1");
  EXPECT_TRUE(service.requests().empty());

  // The desktop's exclusions hold too.
  const gchar* loopback[] = {"127.0.0.0/8", nullptr};
  g_settings_set_strv(settings, "ignore-hosts", loopback);
  apply_settings_changes();
  EXPECT_EQ(feed::fetch_feed_with_cookies(client, SESSION).kind, feed::FeedOutcomeKind::Accepted);
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(proxy.requests().size(), 1u);

  g_object_unref(http);
  g_object_unref(settings);
}

}  // namespace

int main(int argc, char** argv) {
  // Before GIO reads any of it, and before any thread: an in-memory settings
  // store, a desktop whose proxy settings GIO's resolver follows, and no
  // proxy variables.
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("GIO_USE_PROXY_RESOLVER", "gnome", 1);
  ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    ::unsetenv(name);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
