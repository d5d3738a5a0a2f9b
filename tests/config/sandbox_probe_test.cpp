// The start-up probe for the web-process sandbox, with stand-ins for
// bubblewrap: it says yes only when the command succeeds, and never waits
// past its limit.
#include "config/sandbox_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

// The unnamed stream is destroyed at the end of its statement, so the script is flushed and closed
// before it is run; the kernel may refuse to execute a file still open for writing.
std::string stand_in(const std::string& directory, const char* name, const char* body) {
  const std::string path = directory + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0700);
  return path;
}

TEST(SandboxProbe, SaysYesOnlyWhenBubblewrapSucceedsInTime) {
  std::string pattern = "/tmp/vidrana-probe-XXXXXX";
  const std::string directory = ::mkdtemp(pattern.data());
  struct Case {
    const char* what;
    std::string program;
    bool expected;
  };
  const Case cases[] = {
      {"succeeds, given the namespaces to make",
       stand_in(directory, "ok", "case \" $* \" in *' --unshare-pid '*) exit 0;; esac; exit 9"),
       true},
      {"refused by the kernel", stand_in(directory, "refused", "echo 'No permissions' >&2; exit 1"),
       false},
      {"hangs", stand_in(directory, "hangs", "exec sleep 30"), false},
      {"missing", directory + "/missing", false},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(config::bubblewrap_can_sandbox(c.program, 500ms), c.expected) << c.what;
    // Three seconds leave slack above the 500 ms limit and still lie far below the 30 second
    // sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << c.what;
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

}  // namespace

namespace {

TEST(EngineSockets, FitOnlyWhenTheLongestNameHasRoom) {
  // The suffix has 28 characters, which leaves 79 of the 107: a directory of 79 passes and one of
  // 80 fails.
  const std::string longest_fitting(107 - std::string("/webkitgtk/a11y-proxy-XXXXXX").size(), 'r');
  EXPECT_TRUE(config::engine_sockets_fit("/run/user/1000"));
  EXPECT_TRUE(config::engine_sockets_fit(longest_fitting));
  EXPECT_FALSE(config::engine_sockets_fit(longest_fitting + "r"));
  EXPECT_FALSE(config::engine_sockets_fit(""));
}

}  // namespace

namespace {

TEST(LocalX11Socket, NamesTheSocketFileOfALocalDisplayOnly) {
  struct Case {
    const char* display;
    std::optional<std::string> socket;
  };
  // A screen number is dropped (12.0 gives X12), while a display that names another host, lacks a
  // number or carries a path yields nothing.
  const Case cases[] = {
      {":0", "/tmp/.X11-unix/X0"},
      {":12.0", "/tmp/.X11-unix/X12"},
      {"unix:3", "/tmp/.X11-unix/X3"},
      {"localhost:10.0", std::nullopt},
      {":", std::nullopt},
      {":1/../../etc", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(config::local_x11_socket(c.display), c.socket) << c.display;
}

}  // namespace
