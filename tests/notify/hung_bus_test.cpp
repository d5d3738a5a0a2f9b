// Deliveries against a session bus that accepts connections and never speaks,
// or speaks only until it should register us: no exchange holds a worker past
// its limit, and deliveries made once a working bus is back at the same
// address go out.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "notify/deliver_notification.h"
#include "notify/notify_request.h"
#include "notify/send_notify_request.h"
#include "private_bus.h"
#include "recording_notification_server.h"

notify_test::PrivateBus g_bus;

namespace {

using namespace std::chrono_literals;

// Where the program's session bus address points: first a bus that hangs,
// later a link to the working private bus.
std::string g_directory;
std::string session_socket() { return g_directory + "/bus"; }

int listen_at(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 64) != 0) {
    ADD_FAILURE() << "cannot listen at " << path;
  }
  return fd;
}

std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n') break;
    if (c != '\r' && c != '\0') line += c;
  }
  return line;
}

void write_text(int fd, const std::string& text) {
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ADD_FAILURE() << "cannot answer the client";
  }
}

// A bus that lets clients connect and never says a word: the kernel completes
// the connections in the listen backlog, nobody accepts them.
struct MuteBus {
  explicit MuteBus(std::string socket_path) : path(std::move(socket_path)), fd(listen_at(path)) {}
  ~MuteBus() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  std::string path;
  int fd;
};

// A bus that completes authentication and then goes silent, so that the
// client's registration on the bus ("Hello") never gets its answer.
struct SilentAfterAuthenticationBus {
  explicit SilentAfterAuthenticationBus(std::string socket_path)
      : mute(std::move(socket_path)), thread([this] { serve(); }) {}
  ~SilentAfterAuthenticationBus() {
    ::shutdown(mute.fd, SHUT_RDWR);
    thread.join();
    for (int client : clients) ::close(client);
  }
  void serve() {
    for (int client; (client = ::accept(mute.fd, nullptr, nullptr)) >= 0;) {
      clients.push_back(client);
      for (std::string line = read_line(client); !line.empty(); line = read_line(client)) {
        if (line == "AUTH") {
          write_text(client, "REJECTED EXTERNAL\r\n");
        } else if (line == "AUTH EXTERNAL") {
          write_text(client, "DATA\r\n");
        } else if (line.starts_with("AUTH") || line.starts_with("DATA")) {
          write_text(client, "OK 0123456789abcdef0123456789abcdef\r\n");
        } else if (line.starts_with("NEGOTIATE_UNIX_FD")) {
          write_text(client, "AGREE_UNIX_FD\r\n");
        } else if (line.starts_with("BEGIN")) {
          break;
        }
      }
    }
  }
  MuteBus mute;
  std::vector<int> clients;
  std::thread thread;
};

template <typename Bus>
void expect_given_up_at_the_limit(const char* what) {
  const std::string path = g_directory + "/hung";
  Bus bus(path);
  const notify::NotifyRequest request = notify::make_notify_request({"t", "b"}, "hung_bus_test");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(notify::send_notify_request(request, "unix:path=" + path, {500ms, 500ms}),
            notify::SendOutcome::NotConnected)
      << what;
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 450ms) << what;
  EXPECT_LT(took, 3s) << what;
}

TEST(HungBus, EachStepOfConnectingIsGivenUpAtTheLimit) {
  expect_given_up_at_the_limit<MuteBus>("a bus that never speaks");
  expect_given_up_at_the_limit<SilentAfterAuthenticationBus>("a bus silent after authentication");
}

TEST(HungBus, DeliveriesAfterTheBusRecoversGoOutWithinTheLimit) {
  notify_test::RecordingNotificationServer server(g_bus.address, true);
  MuteBus hung(session_socket());

  // Four deliveries take the pool's four workers against the hung bus; four
  // more wait for a free worker.
  constexpr int BURST = 8;
  for (int i = 0; i < BURST; ++i) notify::deliver_notification({"ráfaga " + std::to_string(i), ""});
  std::this_thread::sleep_for(1s);

  // The working bus is back at the same address. The hung one keeps its
  // connections open, as a stuck daemon would.
  ASSERT_EQ(::unlink(session_socket().c_str()), 0);
  ASSERT_EQ(::symlink((g_bus.directory + "/bus").c_str(), session_socket().c_str()), 0);
  const auto recovered = std::chrono::steady_clock::now();
  notify::deliver_notification({"después", "el bus ha vuelto"});

  // Within the connect limit (10 s) of the burst, and a margin for a loaded
  // machine, the held workers are free and everything queued goes out.
  std::vector<notify_test::ReceivedNotify> calls = server.wait_for_calls(BURST / 2 + 1, 20s);
  EXPECT_LT(std::chrono::steady_clock::now() - recovered, 20s);
  std::vector<std::string> summaries;
  for (const auto& call : calls) summaries.push_back(call.summary);
  std::sort(summaries.begin(), summaries.end());
  EXPECT_EQ(summaries,
            (std::vector<std::string>{"después", "ráfaga 4", "ráfaga 5", "ráfaga 6", "ráfaga 7"}));
}

}  // namespace

int main(int argc, char** argv) {
  bool listing_only = false;
  for (int i = 1; i < argc; ++i) {
    listing_only = listing_only || std::string(argv[i]) == "--gtest_list_tests";
  }
  if (!listing_only) {
    g_bus = notify_test::start_private_bus();
    g_directory = notify_test::make_temp_directory();
    const std::string address = "unix:path=" + session_socket();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!listing_only) notify_test::remove_directory_tree(g_directory);
  notify_test::stop_private_bus(g_bus);
  return result;
}
