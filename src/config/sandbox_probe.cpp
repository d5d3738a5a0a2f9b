/*
 * Answers three separate questions about the host: where a display's socket file lies, whether a
 * socket path fits its limit, and whether a sandboxed command can run. The first two only work on
 * strings and touch no file. The third starts a child process and blocks the caller until the
 * child ends or the limit passes.
 */
#include "config/sandbox_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace config {
namespace {

// The longest name the engine puts in the runtime directory for its sandbox.
constexpr std::string_view LONGEST_ENGINE_SOCKET = "/webkitgtk/a11y-proxy-XXXXXX";
// sun_path is 108 bytes, its last one the terminating NUL.
constexpr std::size_t MAX_SOCKET_PATH = 107;

}  // namespace

std::optional<std::string> local_x11_socket(std::string_view display) {
  // Only four of the five characters go, so "unix:1" becomes ":1" and both forms share the check
  // below.
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!display.starts_with(":")) return std::nullopt;
  display.remove_prefix(1);
  std::string_view number = display.substr(0, display.find('.'));
  // Only digits get into the path, so the display string cannot add a slash or dots to it. ":1.0"
  // gives "1" and ends in "X1"; ":" alone gives nothing.
  if (number.empty() || number.size() > 9 ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return "/tmp/.X11-unix/X" + std::string(number);
}

bool engine_sockets_fit(std::string_view runtime_directory) {
  // The engine's name takes 28 bytes, which leaves 79 for the directory: "/run/user/1000", with
  // 14, comes to 42 and fits.
  return !runtime_directory.empty() &&
         runtime_directory.size() + LONGEST_ENGINE_SOCKET.size() <= MAX_SOCKET_PATH;
}

bool bubblewrap_can_sandbox(const std::string& bubblewrap, std::chrono::milliseconds limit) {
  if (::access(bubblewrap.c_str(), X_OK) != 0) return false;
  std::vector<std::string> words = {bubblewrap,
                                    "--unshare-uts",
                                    "--unshare-pid",
                                    "--unshare-ipc",
                                    "--unshare-net",
                                    "--die-with-parent",
                                    "--ro-bind",
                                    "/",
                                    "/",
                                    "--proc",
                                    "/proc",
                                    "--dev",
                                    "/dev",
                                    "--",
                                    "/bin/true"};
  std::vector<char*> argv;
  // argv points into the strings of words, so the list must be complete before this loop and stay
  // unchanged until the spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Quiet: its complaints are not ours to show, our one line says enough.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, bubblewrap.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error directly; on failure there is no child to wait for.
  if (spawned != 0) return false;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // An exit code other than 0 and death by a signal both count as a no.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    // The child is polled before the clock is read, so one that has already ended still counts
    // when the limit is up. After the kill, the blocking waitpid collects the child so that no
    // zombie remains.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace config
