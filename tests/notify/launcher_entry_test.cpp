// The launcher count on a private bus, as a dock would see it: the signals a
// feed session's counts make, from one connection that stays, and the hide at
// exit.

#include "notify/launcher_entry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "private_bus.h"
#include "recording_notification_server.h"

namespace {

using namespace std::chrono_literals;

using notify::LauncherCount;
using notify_test::ReceivedLauncherUpdate;
using notify_test::RecordingNotificationServer;

TEST(LauncherEntry, PublishesEveryCountFromOneConnectionAndHidesAtExit) {
  RecordingNotificationServer dock(g_bus.address, false);
  const std::vector<LauncherCount> counts = {
      {3, true},   // the first accepted answer: three unread
      {5, true},   // two new items
      {5, true},   // the same again next cycle: docks never ask
      {0, false},  // every item read
      {0, false},  // the session is gone
  };
  for (const LauncherCount& count : counts) notify::publish_launcher_count(count);
  std::vector<ReceivedLauncherUpdate> updates = dock.wait_for_launcher_updates(counts.size(), 10s);
  ASSERT_EQ(updates.size(), counts.size());
  const std::string sender = updates[0].sender;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(updates[i].sender, sender);
    EXPECT_EQ(updates[i].signature, "(sa{sv})");
    EXPECT_EQ(updates[i].app_uri, "application://com.vidrana.desktop.desktop");
    EXPECT_EQ(updates[i].property_count, 2u);
    EXPECT_EQ(updates[i].count, counts[i].count);
    EXPECT_EQ(updates[i].count_visible, counts[i].visible);
  }
  // The sender stays: a dock drops what a sender said once it leaves.
  EXPECT_TRUE(dock.is_on_bus(sender));

  // Download progress: its own keys only, so that a dock keeps the count
  // beside it; the last one given is the last one out.
  notify::publish_launcher_progress({0.25, true});
  notify::publish_launcher_progress({0.5, true});
  notify::publish_launcher_progress({0, false});
  updates = dock.wait_for_launcher_updates(counts.size() + 3, 10s);
  ASSERT_GE(updates.size(), counts.size() + 1);
  for (std::size_t i = counts.size(); i < updates.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(updates[i].sender, sender);
    EXPECT_EQ(updates[i].property_count, 2u);
    EXPECT_EQ(updates[i].count, std::nullopt);
    ASSERT_TRUE(updates[i].progress.has_value());
    EXPECT_GE(*updates[i].progress, 0.0);
    EXPECT_LE(*updates[i].progress, 1.0);
  }
  EXPECT_EQ(updates.back().progress_visible, false);
  const std::size_t before_exit = updates.size();

  notify::publish_launcher_count({7, true});
  notify::hide_launcher_count_at_exit();
  // The hide goes out on the same connection, after the last count, and
  // drops the progress too.
  updates = dock.wait_for_launcher_updates(before_exit + 2, 5s);
  ASSERT_EQ(updates.size(), before_exit + 2);
  EXPECT_EQ(updates.back().sender, sender);
  EXPECT_EQ(updates.back().count_visible, false);
  EXPECT_EQ(updates.back().count, 0);
  EXPECT_EQ(updates.back().progress_visible, false);

  // Nothing after the exit's hide, from a poller still at work.
  notify::publish_launcher_count({8, true});
  notify::publish_launcher_progress({0.75, true});
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(dock.wait_for_launcher_updates(before_exit + 3, 0s).size(), before_exit + 2);
}

}  // namespace
