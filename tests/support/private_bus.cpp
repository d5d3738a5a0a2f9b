/*
 * Runs a private dbus-daemon for tests and tears it down again. Starting writes a configuration
 * whose socket lies in a fresh directory, then forks and execs the daemon with its standard output
 * on a pipe. The parent blocks on that pipe until the address line arrives. The pid and directory
 * kept in the PrivateBus are what stopping needs, and no destructor does that work, so the caller
 * must hand the bus back.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace notify_test {
namespace {

// The bus configuration shared with the Python harness, with the socket
// path filled in.
void write_config(const std::string& path, const std::string& socket_path) {
  std::ifstream in(PRIVATE_BUS_CONFIG_TEMPLATE);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit, so a missing template ends up here.
  if (!in && !in.eof()) {
    throw std::runtime_error("cannot read the bus configuration " PRIVATE_BUS_CONFIG_TEMPLATE);
  }
  const std::string placeholder = "@SOCKET_PATH@";
  const std::size_t at = text.find(placeholder);
  if (at == std::string::npos) {
    throw std::runtime_error("no socket placeholder in " PRIVATE_BUS_CONFIG_TEMPLATE);
  }
  text.replace(at, placeholder.size(), socket_path);
  std::ofstream out(path);
  out << text;
  if (!out) {
    throw std::runtime_error("cannot write the bus configuration " + path);
  }
}

}  // namespace

std::string make_temp_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vidrana-notify-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the pattern then holds the real directory name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  return pattern;
}

void remove_directory_tree(const std::string& directory) {
  // The error_code overload reports failure instead of throwing, so cleanup cannot replace an
  // error already being handled.
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

PrivateBus start_private_bus() {
  PrivateBus bus;
  bus.directory = make_temp_directory();
  const std::string socket_path = bus.directory + "/bus";
  const std::string config_path = bus.directory + "/bus.conf";
  write_config(config_path, socket_path);

  int address_pipe[2];
  // Close-on-exec keeps the original descriptors out of the daemon; the dup2 copy on standard
  // output lacks the flag and survives.
  if (::pipe2(address_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  const std::string config_argument = "--config-file=" + config_path;
  const pid_t parent = ::getpid();
  // Started before any thread of the test exists, so fork is safe here.
  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    // A crashed test must not leave a daemon behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl, no death signal would come; a changed parent pid reveals
    // that.
    if (::getppid() != parent) {
      ::_exit(127);
    }
    ::dup2(address_pipe[1], STDOUT_FILENO);
    // Its complaints about resource limits are of no use to the tests.
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      ::dup2(null_fd, STDERR_FILENO);
    }
    ::execlp("dbus-daemon", "dbus-daemon", config_argument.c_str(), "--nofork", "--nopidfile",
             "--print-address", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(address_pipe[1]);
  bus.pid = pid;

  // The daemon prints its address once it listens.
  std::string printed;
  char c = 0;
  // Ends at the newline, or at end of file if the child exits first.
  while (::read(address_pipe[0], &c, 1) == 1 && c != '\n') {
    printed.push_back(c);
  }
  ::close(address_pipe[0]);
  if (printed.empty()) {
    stop_private_bus(bus);
    throw std::runtime_error("dbus-daemon did not start");
  }
  bus.address = printed;
  return bus;
}

void stop_private_bus(PrivateBus& bus) {
  // The guard matters because kill with pid -1 would signal every process it may reach.
  if (bus.pid > 0) {
    ::kill(bus.pid, SIGTERM);
    int status = 0;
    ::waitpid(bus.pid, &status, 0);
    bus.pid = -1;
  }
  if (!bus.directory.empty()) {
    remove_directory_tree(bus.directory);
    bus.directory.clear();
  }
}

}  // namespace notify_test
