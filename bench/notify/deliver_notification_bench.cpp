// The caller's cost of one deliver_notification: reading the executable's
// name, filling the request and handing it to the worker pool. The bus
// address names a socket that does not exist, so the tasks fail at once and
// nothing leaves the machine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "drain_worker_pool.h"
#include "notify/deliver_notification.h"
#include "notify/executable_name.h"

namespace {

// Tasks are spawned faster than they end; letting the queue drain now and
// then keeps its memory bounded without timing the drain.
constexpr std::int64_t DRAIN_EVERY = 1024;

void BM_DeliverNotification(benchmark::State& state) {
  const notify::NotificationContent content{"Cotización nº 42 lista",
                                            "La ventana corredera de 2,10 m está cotizada."};
  std::int64_t spawned = 0;
  for (auto _ : state) {
    notify::deliver_notification(content);
    if (++spawned % DRAIN_EVERY == 0) {
      state.PauseTiming();
      notify_test::drain_worker_pool();
      state.ResumeTiming();
    }
  }
  // The loop's timing has ended here.
  notify_test::drain_worker_pool();
}
BENCHMARK(BM_DeliverNotification);

// The part of the caller's cost spent reading /proc/self/exe.
void BM_RunningExecutableAppName(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(notify::running_executable_app_name());
  }
}
BENCHMARK(BM_RunningExecutableAppName);

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists: the tasks read this variable.
  std::string directory =
      (std::filesystem::temp_directory_path() / "vidrana-notify-bench-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) {
    return 1;
  }
  const std::string address = "unix:path=" + directory + "/no-bus-here";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(directory);
  return 0;
}
