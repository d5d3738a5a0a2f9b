/*
 * Runs a Python test server as a child process and gives tests a client set up for it.
 * make_test_ca produces the certificates that an https server is started with, so it comes first
 * when TLS is wanted. LocalServer starts the script, reads the port from the child's standard
 * output, and later learns what the server saw by rereading the log in its own temporary
 * directory.
 */
#include "local_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "config/service.h"

extern char** environ;

namespace feed_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "feed-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the pattern has to be a writable string, and
  // path is taken from the changed text.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// A file that cannot be opened reads as empty text, so the log simply has no entries before the
// server creates it.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

pid_t spawn(const std::vector<std::string>& command, int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 loses close-on-exec, so of a pipe opened with O_CLOEXEC the child keeps
  // just its standard output.
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  std::vector<char*> argv;
  for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + command[0]);
  return pid;
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

TestCa make_test_ca(const std::filesystem::path& directory) {
  const int status = wait_for_exit(spawn({"/bin/sh", MAKE_TEST_CA_SCRIPT, directory.string()}, -1));
  // An exit code has a meaning only for a normal exit, so a script ended by a signal is caught by
  // the first test.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("making the test CA failed");
  }
  TestCa ca{directory / "ca.pem", directory / "server.pem", directory / "server.key", {}};
  ca.ca_pem = read_file(ca.ca_pem_file);
  return ca;
}

LocalServer::LocalServer(std::vector<std::string> arguments, const TestCa* tls)
    : tls_(tls != nullptr) {
  std::vector<std::string> command = {PYTHON_EXECUTABLE, FEED_TEST_SERVER_SCRIPT, "--log",
                                      (directory_.path / "log").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (tls != nullptr) {
    command.insert(command.end(), {"--cert", tls->server_cert_file.string(), "--key",
                                   tls->server_key_file.string()});
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = spawn(command, pipe_fds[1]);
  // The parent's write end has to go: while it is open, a server that dies before printing its
  // port would not bring end of file, and the loop would wait out its 10 s.
  close(pipe_fds[1]);

  std::string line;
  pollfd readable{pipe_fds[0], POLLIN, 0};
  // The limit of 10000 ms starts anew with each wait. Output may come in pieces, which are joined
  // until a newline shows that the port is whole; with no digits, atoi below gives 0 and the start
  // counts as failed.
  while (line.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0) {
    char buffer[64];
    const ssize_t count = read(pipe_fds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    line.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipe_fds[0]);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) {
    // A constructor that throws gets no destructor call, so the child is ended and reaped here.
    kill(pid_, SIGKILL);
    wait_for_exit(pid_);
    throw std::runtime_error("the test server did not start");
  }
}

LocalServer::~LocalServer() {
  kill(pid_, SIGTERM);
  // Waiting here means the server has exited before directory_, destroyed after this body, goes
  // away with the log.
  wait_for_exit(pid_);
}

std::string LocalServer::origin() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<nlohmann::json> LocalServer::log() const {
  std::vector<nlohmann::json> entries;
  std::istringstream lines(read_file(directory_.path / "log"));
  for (std::string line; std::getline(lines, line);) {
    // A line still being written is left for the next look.
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_discarded()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<nlohmann::json> LocalServer::requests() const {
  std::vector<nlohmann::json> found;
  for (auto& entry : log()) {
    if (entry.contains("request_line")) found.push_back(entry);
  }
  return found;
}

int LocalServer::accepted_connections() const {
  int count = 0;
  for (const auto& entry : log()) count += entry.value("event", "") == "accept" ? 1 : 0;
  return count;
}

// Events logged before the call count too, as each look reads the whole log. A limit of zero
// returns false without a look.
bool LocalServer::wait_for_event(const std::string& event, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : log()) {
      if (entry.value("event", "") == event) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

feed::FeedClientSettings local_settings(const std::string& origin, std::string_view roots_pem) {
  return feed::FeedClientSettings{
      .origin = origin,
      .user_agent = std::string(DESKTOP_USER_AGENT),
      .root_certificates_pem = roots_pem,
      .head_timeout = std::chrono::milliseconds(1500),
      .body_timeout = std::chrono::milliseconds(1500),
      .max_body_bytes = 1024 * 1024,
      .max_redirects = 10,
      .proxies = {},
      .desktop_proxies = {},
  };
}

// A creation error becomes an exception carrying its description, which spares tests a check of
// the result.
feed::FeedClient make_client(feed::FeedClientSettings settings) {
  auto client = feed::create_feed_client(std::move(settings));
  if (!client) throw std::runtime_error(client.error().description);
  return std::move(client.value());
}

}  // namespace feed_test
