#include "feed/poller_round.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/delivery_handover.h"
#include "feed/unread_count.h"

namespace {

using feed::DeliveryLock;
using feed::FeedOutcome;
using feed::FeedOutcomeKind;
using feed::FeedRecord;
using feed::PollerRun;
using feed::PollerState;
using notify::LauncherCount;

const FeedOutcome unavailable{FeedOutcomeKind::Unavailable, {}};
const FeedOutcome no_session{FeedOutcomeKind::NoSession, {}};
const FeedOutcome rejected{FeedOutcomeKind::Rejected, {}};

FeedOutcome feed_of(std::int64_t highest, std::int64_t read_up_to = 0) {
  FeedOutcome outcome{FeedOutcomeKind::Accepted, {}};
  for (std::int64_t id = 1; id <= highest; ++id) {
    outcome.records.push_back(FeedRecord{id, id <= read_up_to, std::to_string(id), ""});
  }
  return outcome;
}

TEST(HandoverNote, ReadsBackOnlyWhatWasWritten) {
  for (const PollerState state : {PollerState{0, false}, PollerState{16, true},
                                  PollerState{-5, true}, PollerState{INT64_MAX, true}}) {
    EXPECT_EQ(feed::read_handover_note(feed::handover_note(state)), state);
  }
  for (const char* text :
       {"", "16", "16 1", "16 2\n", "x 1\n", "16 1\nmore", " 16 1\n", "99999999999999999999 1\n"}) {
    EXPECT_EQ(feed::read_handover_note(text), std::nullopt) << text;
  }
}

TEST(UnreadCount, FollowsTheAnswersFromTheFirstAcceptedOne) {
  struct Step {
    FeedOutcome outcome;
    std::optional<LauncherCount> expected;
  };
  const std::vector<Step> steps = {
      {unavailable, std::nullopt},
      {no_session, std::nullopt},  // nothing before the first good answer
      {feed_of(4, 1), LauncherCount{3, true}},
      {unavailable, LauncherCount{3, true}},
      {feed_of(6, 1), LauncherCount{5, true}},
      {feed_of(6, 6), LauncherCount{0, false}},
      {feed_of(7, 6), LauncherCount{1, true}},
      {no_session, LauncherCount{0, false}},
      {unavailable, LauncherCount{0, false}},
      {feed_of(2), LauncherCount{2, true}},
      {rejected, LauncherCount{0, false}},
  };
  std::optional<LauncherCount> count;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    count = feed::launcher_count_after(count, steps[i].outcome);
    EXPECT_EQ(count, steps[i].expected) << "step " << i;
  }
}

// Instances of the program, each with its own poller and its own open file of
// the one lock, polling one feed in turns.
class TwoInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vidrana-round-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  struct Instance {
    PollerRun run;
    std::unique_ptr<DeliveryLock> lock;
  };

  Instance& start(const std::string& name) {
    base::Result<DeliveryLock> lock = feed::open_delivery_lock(directory.c_str());
    EXPECT_TRUE(lock);
    instances[name] = Instance{{}, std::make_unique<DeliveryLock>(std::move(lock.value()))};
    return instances[name];
  }
  // The process ends: its open file goes, and the lock with it.
  void end(const std::string& name) { instances.erase(name); }

  // One cycle of the named instance; records what it showed, by title.
  void cycle(const std::string& name, const FeedOutcome& outcome) {
    Instance& instance = instances.at(name);
    feed::RoundEffects effects = feed::poll_round(instance.run, instance.lock.get(), outcome);
    for (const notify::NotificationContent& content : effects.shown) {
      shown.push_back(name + ":" + content.title);
    }
    if (effects.count) counts.push_back(name + ":" + std::to_string(effects.count->count));
  }

  std::string directory;
  std::map<std::string, Instance> instances;
  std::vector<std::string> shown;
  std::vector<std::string> counts;
};

TEST_F(TwoInstances, OnlyTheHolderShowsAndTheOtherGoesOnFromWhatItShowed) {
  start("a");
  start("b");
  cycle("a", feed_of(10));  // baselines; a takes the lock first
  cycle("b", feed_of(10));
  cycle("a", feed_of(11));
  cycle("b", feed_of(12));  // b is not the holder: shows nothing
  cycle("a", feed_of(12));
  EXPECT_EQ(shown, (std::vector<std::string>{"a:11", "a:12"}));
  EXPECT_EQ(counts, (std::vector<std::string>{"a:10", "a:11", "a:12"}));

  // Item 13 arrives after b's last fetch and before a's: a shows it, then
  // ends. b, whose own mark is still 12, must not show 13 again, and must
  // show 14, which a never saw.
  cycle("b", feed_of(12));
  cycle("a", feed_of(13));
  end("a");
  shown.clear();
  counts.clear();
  cycle("b", feed_of(14));
  cycle("b", feed_of(15));
  EXPECT_EQ(shown, (std::vector<std::string>{"b:14", "b:15"}));
  EXPECT_EQ(counts, (std::vector<std::string>{"b:14", "b:15"}));

  // And the other way round: a new instance, not holding, sees 17 after b's
  // last fetch. When b ends, it must still show 17, though its own mark has
  // already passed it.
  shown.clear();
  start("c");
  cycle("c", feed_of(15));
  cycle("b", feed_of(16));
  cycle("c", feed_of(17));
  end("b");
  cycle("c", feed_of(18));
  EXPECT_EQ(shown, (std::vector<std::string>{"b:16", "c:17", "c:18"}));
}

TEST_F(TwoInstances, ATakerWithoutABaselineOfItsOwnStartsAsAnyStartDoes) {
  // A note left by a process long gone must not make a fresh start show what
  // it first finds.
  start("old");
  cycle("old", feed_of(3));
  end("old");
  start("new");
  cycle("new", feed_of(9));
  cycle("new", feed_of(10));
  EXPECT_EQ(shown, (std::vector<std::string>{"new:10"}));
}

TEST_F(TwoInstances, AHolderThatLostTheSessionHandsOverNoMark) {
  start("a");
  start("b");
  cycle("a", feed_of(5));
  cycle("b", feed_of(5));
  cycle("a", no_session);  // a's baseline is gone; its note says so
  cycle("b", feed_of(7));
  end("a");
  cycle("b", feed_of(8));
  EXPECT_EQ(shown, (std::vector<std::string>{"b:8"}));
  EXPECT_EQ(counts, (std::vector<std::string>{"a:5", "a:0", "b:8"}));
}

TEST(PollerRound, WithoutAnElectionEveryInstanceDelivers) {
  PollerRun run;
  EXPECT_TRUE(feed::poll_round(run, nullptr, feed_of(3)).shown.empty());
  const feed::RoundEffects effects = feed::poll_round(run, nullptr, feed_of(4));
  ASSERT_EQ(effects.shown.size(), 1u);
  EXPECT_EQ(effects.shown[0].title, "4");
  EXPECT_EQ(effects.count, (LauncherCount{4, true}));
}

}  // namespace
