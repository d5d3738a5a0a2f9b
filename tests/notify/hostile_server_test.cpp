// Deliveries to notification servers that hang, answer wrongly or vanish, on a
// private bus: the caller is never held up, the pool's workers stay bounded,
// every delivery ends silently, and no thread or descriptor is left behind.
#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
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
using notify_test::NotifyReply;
using notify_test::ReceivedNotify;
using notify_test::RecordingNotificationServer;

constexpr std::size_t POOL_WORKERS = 4;

std::size_t entries_in(const char* directory_path) {
  DIR* directory = ::opendir(directory_path);
  if (directory == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(directory);
  return count;
}

// Less the descriptor of the listing itself.
std::size_t open_descriptor_count() { return entries_in("/proc/self/fd") - 1; }
std::size_t thread_count() { return entries_in("/proc/self/task"); }

template <typename Count>
bool count_falls_to(Count count, std::size_t at_most, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (count() > at_most) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// One delivery that goes all the way, so that what GDBus and the pool keep
// for the whole process exists before anything is counted.
void warm_up(RecordingNotificationServer& server) {
  notify::deliver_notification({"calentamiento", ""});
  const std::vector<ReceivedNotify> calls = server.wait_for_calls(1, 30s);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(server.wait_until_disconnected({calls[0].sender}, 30s));
  notify_test::drain_worker_pool();
}

TEST(HangingServer, CallerReturnsAtOnceWorkersStayBoundedAndNothingLeaks) {
  auto server = std::make_unique<RecordingNotificationServer>(g_bus.address, true);
  warm_up(*server);
  const std::size_t descriptors_before = open_descriptor_count();
  const std::size_t threads_before = thread_count();

  server->hold_replies();
  constexpr std::size_t DELIVERIES = 12;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < DELIVERIES; ++i) {
    notify::deliver_notification({"colgado " + std::to_string(i), "sin respuesta"});
  }
  // Each exchange would hold its caller up to the reply limit of 25 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "the caller waited for the bus";

  // Four workers each wait on one call; the other tasks queue behind them
  // instead of starting threads of their own.
  EXPECT_EQ(server->wait_for_calls(1 + POOL_WORKERS, 30s).size(), 1 + POOL_WORKERS);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(server->wait_for_calls(0, 0s).size(), 1 + POOL_WORKERS);
  EXPECT_LE(thread_count(), threads_before + POOL_WORKERS);

  // The server goes away without answering: the held calls fail, the queued
  // deliveries find no owner, and everything they opened is closed again.
  server->vanish();
  notify_test::drain_worker_pool();
  server.reset();
  EXPECT_TRUE(count_falls_to(open_descriptor_count, descriptors_before, 5000ms))
      << "before " << descriptors_before << ", now " << open_descriptor_count();
  EXPECT_TRUE(count_falls_to(thread_count, threads_before, 5000ms))
      << "before " << threads_before << ", now " << thread_count();
}

TEST(VanishingServer, ACallInFlightEndsWhenTheServerLeaves) {
  RecordingNotificationServer server(g_bus.address, true);
  server.hold_replies();
  const notify::NotifyRequest request = notify::make_notify_request({"Título", "Cuerpo"}, "prueba");
  auto sending = std::async(std::launch::async,
                            [&] { return notify::send_notify_request(request, g_bus.address); });
  ASSERT_EQ(server.wait_for_calls(1, 30s).size(), 1u);
  const auto vanished = std::chrono::steady_clock::now();
  server.vanish();
  // Well before the 25 s reply limit: the bus tells the caller at once.
  ASSERT_EQ(sending.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(sending.get(), notify::SendOutcome::CallFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - vanished, 10s);
}

struct WrongReplyCase {
  const char* name;
  NotifyReply reply;
};

void PrintTo(const WrongReplyCase& wrong, std::ostream* out) { *out << wrong.name; }

class WrongReply : public testing::TestWithParam<WrongReplyCase> {};

TEST_P(WrongReply, EndsTheDeliverySilentlyAndClosesItsConnection) {
  RecordingNotificationServer server(g_bus.address, true);
  server.reply_with(GetParam().reply);
  const notify::NotifyRequest request = notify::make_notify_request({"Título", "Cuerpo"}, "prueba");
  EXPECT_EQ(notify::send_notify_request(request, g_bus.address), notify::SendOutcome::CallFailed);

  // The whole delivery in a child process, which must write nothing, end
  // normally and have hung up every connection it opened.
  constexpr int DELIVERIES = 4;
  notify_test::ProbeProcess probe = notify_test::start_probe(
      DELIVERY_PROBE_PATH, DELIVERIES,
      {{"DBUS_SESSION_BUS_ADDRESS", g_bus.address}, {"XDG_RUNTIME_DIR", std::nullopt}});
  const std::vector<ReceivedNotify> calls = server.wait_for_calls(1 + DELIVERIES, 30s);
  ASSERT_EQ(calls.size(), 1u + DELIVERIES);
  std::vector<std::string> senders;
  for (std::size_t i = 1; i < calls.size(); ++i) senders.push_back(calls[i].sender);
  EXPECT_TRUE(server.wait_until_disconnected(senders, 30s));
  const notify_test::ProbeResult result = notify_test::finish_probe(probe, 30s);
  EXPECT_TRUE(result.exited_normally);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, WrongReply,
                         testing::Values(WrongReplyCase{"text", NotifyReply::Text},
                                         WrongReplyCase{"nothing", NotifyReply::Nothing},
                                         WrongReplyCase{"two_numbers", NotifyReply::TwoNumbers},
                                         WrongReplyCase{"error", NotifyReply::ErrorReply}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
