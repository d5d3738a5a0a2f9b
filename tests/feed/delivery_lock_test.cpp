/*
 * Opens the delivery lock several times, within one process and across two, and checks who may
 * hold it, who may write its note and which places are refused. Each test gets its own directory
 * from mkdtemp, whose mode of 0700 is what the lock accepts. Opening and taking are separate
 * steps: an open lock can read the note without holding it, but its writes count only while it
 * does.
 */
#include "feed/delivery_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using feed::DeliveryLock;
using feed::open_delivery_lock;

class RuntimeDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vidrana-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  DeliveryLock open() {
    base::Result<DeliveryLock> lock = open_delivery_lock(directory.c_str());
    if (!lock) ADD_FAILURE() << lock.error().description;
    return std::move(lock.value());
  }
  std::string lock_path() const { return directory + "/" + feed::delivery_lock_name(); }

  std::string directory;
};

TEST_F(RuntimeDirectory, OneOpenFileHoldsTheLockAndLeavesItsNoteForTheNext) {
  EXPECT_EQ(feed::delivery_lock_name(), "com.vidrana.desktop.feed.lock");
  DeliveryLock first = open();
  // Two opens in one process compete like two processes would, so the lock belongs to the open
  // file and not to the process.
  DeliveryLock second = open();
  EXPECT_EQ(first.read_note(), "");
  ASSERT_TRUE(first.try_take());
  EXPECT_FALSE(second.try_take());
  EXPECT_TRUE(first.try_take());  // still ours

  first.write_note("a longer note\n");
  // The shorter note must replace the longer one whole, with no tail of it left behind.
  first.write_note("short\n");
  second.write_note("not the holder's\n");  // ignored
  EXPECT_EQ(second.read_note(), "short\n");

  struct stat status {};
  ASSERT_EQ(::stat(lock_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // Closing the holder's file lets the lock go.
  { DeliveryLock gone = std::move(first); }
  EXPECT_TRUE(second.try_take());
  EXPECT_EQ(second.read_note(), "short\n");
}

TEST_F(RuntimeDirectory, TheKernelLetsGoWhenTheHoldingProcessIsKilled) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through the pipe and stays in this branch until it is killed; returning
  // would run the rest of the test twice.
  if (child == 0) {
    ::close(ready[0]);
    base::Result<DeliveryLock> lock = open_delivery_lock(directory.c_str());
    const char taken = lock && lock.value().try_take() ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char taken = 0;
  // Blocks until the child has tried the lock, so the checks below can't run ahead of it.
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(taken, 'y');

  // Opened after the fork, so this file is not shared with the child.
  DeliveryLock mine = open();
  EXPECT_FALSE(mine.try_take());
  ::kill(child, SIGKILL);
  int status = 0;
  // SIGKILL takes effect some time after kill returns; once the child is reaped, its files are
  // closed.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine.try_take());
}

TEST_F(RuntimeDirectory, RefusesAPlaceThatIsNotOursAlone) {
  EXPECT_FALSE(open_delivery_lock(nullptr));
  EXPECT_FALSE(open_delivery_lock(""));
  EXPECT_FALSE(open_delivery_lock("relative/runtime"));
  EXPECT_FALSE(open_delivery_lock((directory + "/missing").c_str()));

  // A directory others may enter.
  ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
  EXPECT_FALSE(open_delivery_lock(directory.c_str()));
  // With the mode restored, the refusals below can come only from what occupies the lock's name.
  ASSERT_EQ(::chmod(directory.c_str(), 0700), 0);

  // The lock's name taken by a link or a directory is never followed or used.
  const std::string elsewhere = directory + "/elsewhere";
  // The link gets an existing regular file as its target, so a plain open through it would
  // succeed.
  std::ofstream(elsewhere) << "x";
  std::filesystem::create_symlink(elsewhere, lock_path());
  EXPECT_FALSE(open_delivery_lock(directory.c_str()));
  std::filesystem::remove(lock_path());
  std::filesystem::create_directory(lock_path());
  EXPECT_FALSE(open_delivery_lock(directory.c_str()));
  std::filesystem::remove(lock_path());

  // The same directory works once the name is free, which ties the refusals to the obstacles.
  EXPECT_TRUE(open_delivery_lock(directory.c_str()));
}

}  // namespace
