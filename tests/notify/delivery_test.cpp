// Deliveries against a real private session bus with a recording notification
// server, and the silence of failed deliveries, seen from a child process.
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "drain_worker_pool.h"
#include "notify/deliver_notification.h"
#include "notify/notify_request.h"
#include "notify/send_notify_request.h"
#include "private_bus.h"
#include "probe_process.h"
#include "recording_notification_server.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using notify::NotificationContent;
using notify_test::ProbeResult;
using notify_test::ReceivedNotify;
using notify_test::RecordingNotificationServer;

// UTF-8 bytes of U+FFFD. The expectations put one in place of each invalid byte or embedded NUL,
// so "caf\xC3" arrives as "caf" plus these three bytes.
const std::string REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// Counts the open descriptors of the whole process, whichever thread opened them, so the number is
// only steady while no delivery is under way. A directory that cannot be opened gives 0.
std::size_t open_descriptor_count() {
  DIR* directory = ::opendir("/proc/self/fd");
  if (directory == nullptr) {
    return 0;
  }
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] != '.') {
      ++count;
    }
  }
  ::closedir(directory);
  return count - 1;  // the directory's own descriptor
}

// Polls until the count is exactly the expected one, so settling too low fails as well as staying
// too high. The count is looked at before the clock, so even a zero limit gets one check.
bool descriptor_count_returns_to(std::size_t expected, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (open_descriptor_count() != expected) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::vector<std::string> senders_of(const std::vector<ReceivedNotify>& calls) {
  std::vector<std::string> senders;
  for (const ReceivedNotify& call : calls) {
    senders.push_back(call.sender);
  }
  return senders;
}

class DeliveryToRecordingServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // True makes the server take the notification name; with false, as in
    // NoOwnerOfTheNotificationName, it only watches the bus. A new server per test starts with no
    // calls, which the absolute counts given to wait_for_calls rely on.
    server = std::make_unique<RecordingNotificationServer>(g_bus.address, true);
  }

  // Goes away with the fixture, which frees the name for TellsHowTheExchangeEnded, a test that
  // begins without an owner.
  std::unique_ptr<RecordingNotificationServer> server;
};

struct ArgumentsCase {
  const char* label;
  NotificationContent content;
  std::string expected_summary;
  std::string expected_body;
};

TEST_F(DeliveryToRecordingServer, ArgumentsArriveAsTheStandardFixesThem) {
  const std::string long_body(100'000, 'x');
  // The s suffix keeps the bytes after an embedded NUL; a plain literal would be cut there, and
  // "antes\0después" would shrink to "antes".
  const std::vector<ArgumentsCase> cases = {
      {"markup goes out unescaped",
       {"<b>Pedido</b> listo & <i>enviado</i>", "<a href=\"https://x\">ver</a> &amp; 5 < 6 > 4"},
       "<b>Pedido</b> listo & <i>enviado</i>",
       "<a href=\"https://x\">ver</a> &amp; 5 < 6 > 4"},
      {"multi-byte Spanish text",
       {"Cotización nº 42 — «ventana corredera»",
        "Añadido: puerta de 2,10 m × 0,90 m; ¿confirmas? ñ€"},
       "Cotización nº 42 — «ventana corredera»",
       "Añadido: puerta de 2,10 m × 0,90 m; ¿confirmas? ñ€"},
      {"empty title gives an empty summary", {"", "Cuerpo sin título"}, "", "Cuerpo sin título"},
      {"no trimming",
       {"  espacios \n", "línea 1\nlínea 2\t"},
       "  espacios \n",
       "línea 1\nlínea 2\t"},
      {"no length limit", {"largo", long_body}, "largo", long_body},
      {"invalid UTF-8 is replaced, not sent",
       {"caf\xC3", "ok\xFFok"},
       "caf" + REPLACEMENT_CHARACTER,
       "ok" + REPLACEMENT_CHARACTER + "ok"},
      {"an embedded NUL is replaced and the rest kept",
       {"antes\0después"s, "fin\0"s},
       "antes" + REPLACEMENT_CHARACTER + "después",
       "fin" + REPLACEMENT_CHARACTER},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ArgumentsCase& c = cases[i];
    SCOPED_TRACE(c.label);
    notify::deliver_notification(c.content);
    // Waits for each delivery before making the next, since two in flight may arrive in either
    // order. The count is cumulative: with i = 2 it waits for 3 calls, and the last is the one
    // just made.
    const std::vector<ReceivedNotify> calls = server->wait_for_calls(i + 1, 30s);
    ASSERT_EQ(calls.size(), i + 1);
    const ReceivedNotify& call = calls.back();
    // Read in order: app_name (s), replaces_id (u), app_icon, summary and body (sss), actions
    // (as), hints (a{sv}) and expire_timeout (i).
    EXPECT_EQ(call.signature, "(susssasa{sv}i)");
    EXPECT_EQ(call.app_name, TEST_EXECUTABLE_NAME);
    EXPECT_EQ(call.replaces_id, 0u);
    EXPECT_EQ(call.app_icon, TEST_EXECUTABLE_NAME);
    EXPECT_EQ(call.summary, c.expected_summary);
    EXPECT_EQ(call.body, c.expected_body);
    EXPECT_TRUE(call.actions.empty());
    EXPECT_EQ(call.hint_count, 0u);
    // -1 leaves the display time to the server, just as the 0 in replaces_id asks for a new
    // notification.
    EXPECT_EQ(call.expire_timeout, -1);
  }
}

TEST_F(DeliveryToRecordingServer, EachDeliveryOpensAndClosesAConnectionOfItsOwn) {
  notify::deliver_notification({"uno", "primero"});
  notify::deliver_notification({"dos", "segundo"});
  const std::vector<ReceivedNotify> calls = server->wait_for_calls(2, 30s);
  ASSERT_EQ(calls.size(), 2u);
  // Either may arrive first.
  const std::set<std::string> summaries = {calls[0].summary, calls[1].summary};
  EXPECT_EQ(summaries, (std::set<std::string>{"uno", "dos"}));
  EXPECT_FALSE(calls[0].sender.empty());
  EXPECT_NE(calls[0].sender, calls[1].sender);
  EXPECT_TRUE(server->wait_until_disconnected(senders_of(calls), 30s));
}

TEST_F(DeliveryToRecordingServer, CallerHasReturnedWhileTheServerStillHoldsItsReply) {
  // Has to come before the delivery, or the server could answer at once and the connection be gone
  // before it is looked at.
  server->hold_replies();
  notify::deliver_notification({"espera", "respuesta retenida"});
  // Back on the caller's thread. The server has not answered and will not
  // until released, yet the exchange is under way on its own connection.
  const std::vector<ReceivedNotify> calls = server->wait_for_calls(1, 30s);
  ASSERT_EQ(calls.size(), 1u);
  const std::string sender = calls[0].sender;
  EXPECT_TRUE(server->is_on_bus(sender)) << "the delivery gave up before the reply";
  server->release_held_replies();
  // Only after the reply does the delivery close its connection.
  EXPECT_TRUE(server->wait_until_disconnected({sender}, 30s));
}

TEST_F(DeliveryToRecordingServer, BurstFromFourThreadsAllArriveAndReleaseTheirDescriptors) {
  // The first delivery sets up what GDBus keeps for the whole process.
  notify::deliver_notification({"primera", ""});
  const std::vector<ReceivedNotify> first = server->wait_for_calls(1, 30s);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(server->wait_until_disconnected(senders_of(first), 30s));
  notify_test::drain_worker_pool();
  // Taken only after the first delivery has hung up and the pool is idle; a descriptor still open
  // for it would raise the baseline, and the exact match at the end would fail.
  const std::size_t descriptors_before = open_descriptor_count();

  constexpr int THREADS = 4;
  constexpr int PER_THREAD = 50;
  std::set<std::string> expected_summaries;
  std::vector<std::thread> callers;
  for (int t = 0; t < THREADS; ++t) {
    for (int n = 0; n < PER_THREAD; ++n) {
      // Names such as "hilo 3 nº 49" are unique across threads, so 200 calls carrying these 4 × 50
      // = 200 names mean that none was lost or doubled.
      expected_summaries.insert("hilo " + std::to_string(t) + " nº " + std::to_string(n));
    }
    // t is captured by value, because the loop changes it while the thread runs.
    callers.emplace_back([t] {
      for (int n = 0; n < PER_THREAD; ++n) {
        notify::deliver_notification(
            {"hilo " + std::to_string(t) + " nº " + std::to_string(n), "ráfaga"});
      }
    });
  }
  for (std::thread& caller : callers) {
    caller.join();
  }

  std::vector<ReceivedNotify> calls = server->wait_for_calls(1 + THREADS * PER_THREAD, 120s);
  ASSERT_EQ(calls.size(), 1u + THREADS * PER_THREAD);
  // The warm-up call is the first of the 201, having arrived before the threads were started.
  calls.erase(calls.begin());
  std::set<std::string> summaries;
  std::set<std::string> senders;
  for (const ReceivedNotify& call : calls) {
    summaries.insert(call.summary);
    senders.insert(call.sender);
  }
  EXPECT_EQ(summaries, expected_summaries);
  EXPECT_EQ(senders.size(), calls.size()) << "a connection was shared between deliveries";
  EXPECT_TRUE(server->wait_until_disconnected(senders_of(calls), 60s));
  notify_test::drain_worker_pool();
  // GDBus's own worker thread lets go of the last sockets; on a machine
  // loaded by other test processes that has taken more than 5 s.
  EXPECT_TRUE(descriptor_count_returns_to(descriptors_before, 15000ms))
      << "before " << descriptors_before << ", now " << open_descriptor_count();
}

// Calls send_notify_request directly to see its outcome. CallFailed means the bus was reached but
// the call did not succeed; NotConnected means no bus connection came about.
TEST(SendNotifyRequest, TellsHowTheExchangeEnded) {
  const notify::NotifyRequest request = notify::make_notify_request({"Título", "Cuerpo"}, "prueba");
  // Nothing owns the name yet.
  EXPECT_EQ(notify::send_notify_request(request, g_bus.address), notify::SendOutcome::CallFailed);
  {
    RecordingNotificationServer server(g_bus.address, true);
    EXPECT_EQ(notify::send_notify_request(request, g_bus.address), notify::SendOutcome::Sent);
    ASSERT_EQ(server.wait_for_calls(1, 30s).size(), 1u);
  }
  const std::string empty_directory = notify_test::make_temp_directory();
  EXPECT_EQ(notify::send_notify_request(request, "unix:path=" + empty_directory + "/missing"),
            notify::SendOutcome::NotConnected);
  notify_test::remove_directory_tree(empty_directory);
}

// Failed deliveries run in a child process, so that anything they write to
// its standard output or error is caught.
constexpr int PROBE_DELIVERIES = 8;

// The probe prints nothing itself, so text in either stream comes from a delivery or the libraries
// under it, such as a GLib warning.
void expect_silent_and_clean(const ProbeResult& result) {
  EXPECT_TRUE(result.exited_normally);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(SilentDeliveryFailure, NoOwnerOfTheNotificationName) {
  RecordingNotificationServer watcher(g_bus.address, false);
  // A variable given as std::nullopt is removed from the child's environment. Without
  // XDG_RUNTIME_DIR the probe has no runtime directory to fall back on.
  notify_test::ProbeProcess probe = notify_test::start_probe(
      DELIVERY_PROBE_PATH, PROBE_DELIVERIES,
      {{"DBUS_SESSION_BUS_ADDRESS", g_bus.address}, {"XDG_RUNTIME_DIR", std::nullopt}});
  // Every delivery reached the bus, was refused and hung up.
  EXPECT_TRUE(watcher.wait_for_connections_come_and_go(PROBE_DELIVERIES, 30s));
  // The probe lives until its input closes, so the connections counted above went away because
  // deliveries ended, not because the process exited.
  expect_silent_and_clean(notify_test::finish_probe(probe, 30s));
}

TEST(SilentDeliveryFailure, NoBusAtAllAtTheAddressOrInTheRuntimeDirectory) {
  const std::string empty_directory = notify_test::make_temp_directory();
  struct Environment {
    const char* label;
    std::map<std::string, std::optional<std::string>> variables;
  };
  // Three ways to have no bus: an address whose socket is missing, no address and a runtime
  // directory without a "bus" socket, and an address with an unknown transport.
  const std::vector<Environment> environments = {
      {"address of a missing socket",
       {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + empty_directory + "/missing"},
        {"XDG_RUNTIME_DIR", std::nullopt}}},
      {"runtime directory without a bus",
       {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", empty_directory}}},
      {"address that is not a D-Bus address",
       {{"DBUS_SESSION_BUS_ADDRESS", "no-such-transport:x=1"}, {"XDG_RUNTIME_DIR", std::nullopt}}},
  };
  for (const Environment& environment : environments) {
    SCOPED_TRACE(environment.label);
    notify_test::ProbeProcess probe =
        notify_test::start_probe(DELIVERY_PROBE_PATH, PROBE_DELIVERIES, environment.variables);
    expect_silent_and_clean(notify_test::finish_probe(probe, 30s));
  }
  notify_test::remove_directory_tree(empty_directory);
}

// A peer that listens where the bus should be, reads the start of each
// conversation and hangs up, as a dead or foreign service would.
TEST(SilentDeliveryFailure, PeerThatDoesNotSpeakDBus) {
  const std::string directory = notify_test::make_temp_directory();
  const std::string socket_path = directory + "/bus";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly smaller, to leave room for the ending NUL: copy() adds none, and the zeroed struct
  // supplies it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Listening starts before the probe does, or its deliveries would meet a dead socket instead of
  // a peer. The backlog has room for every delivery while they are served one at a time.
  ASSERT_EQ(::listen(listener, PROBE_DELIVERIES), 0);

  notify_test::ProbeProcess probe =
      notify_test::start_probe(DELIVERY_PROBE_PATH, PROBE_DELIVERIES,
                               {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket_path},
                                {"XDG_RUNTIME_DIR", std::nullopt}});
  int refused = 0;
  for (int i = 0; i < PROBE_DELIVERIES; ++i) {
    // The wait is bounded, so a delivery that never connects ends the loop and shows as a
    // shortfall in refused instead of hanging the test.
    pollfd waiting = {listener, POLLIN, 0};
    if (::poll(&waiting, 1, 30'000) != 1) {
      break;
    }
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      break;
    }
    ::shutdown(peer, SHUT_WR);
    // Wait for the delivery to give up and close its end.
    char buffer[256];
    pollfd reading = {peer, POLLIN, 0};
    // The shut write side gives the client end of file, while what it sent can still be read here.
    // read() returning 0 means it has closed its end; 30 s of silence also end the loop.
    while (::poll(&reading, 1, 30'000) == 1 && ::read(peer, buffer, sizeof buffer) > 0) {
    }
    ::close(peer);
    ++refused;
  }
  ::close(listener);
  EXPECT_EQ(refused, PROBE_DELIVERIES);
  expect_silent_and_clean(notify_test::finish_probe(probe, 30s));
  notify_test::remove_directory_tree(directory);
}

TEST(RuntimeDirectoryFallback, WithoutAnAddressTheBusSocketOfTheRuntimeDirectoryIsUsed) {
  RecordingNotificationServer server(g_bus.address, true);
  // The private bus listens on "bus" in its own directory.
  notify_test::ProbeProcess probe = notify_test::start_probe(
      DELIVERY_PROBE_PATH, 1,
      {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", g_bus.directory}});
  const std::vector<ReceivedNotify> calls = server.wait_for_calls(1, 30s);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].app_name, DELIVERY_PROBE_NAME);
  // A single delivery uses the probe's first text, entry 0 % 4 of its list. The app_name checked
  // above shows that the call came from the child process.
  EXPECT_EQ(calls[0].summary, "<b>Pedido</b> & <i>factura</i>");
  expect_silent_and_clean(notify_test::finish_probe(probe, 30s));
}

}  // namespace
