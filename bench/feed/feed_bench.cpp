/*
 * Times two ways of getting records from a feed answer: reading a body of about a megabyte already
 * in memory, and whole fetches by a client from a local server over http and https. Both
 * benchmarks take their body from the same generator, which also reports how many records it
 * wrote. Each iteration compares its result with that count, so a result that lost records is
 * reported as an error.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "feed/feed_answer.h"
#include "feed/feed_client.h"
#include "local_server.h"

namespace {

// An answer of about `target_bytes` with records shaped like the service's.
std::string feed_answer_of_size(std::size_t target_bytes, std::size_t& records) {
  std::string body = R"({"success": true, "data": [)";
  records = 0;
  // The size is checked before each record, so the body ends past the target by less than one
  // record plus the closing brackets.
  while (body.size() < target_bytes) {
    if (records > 0) body += ", ";
    // Starting at 1000000 gives every id seven digits for the first nine million records, so the
    // record objects differ in length only by "true" against "false".
    const std::string n = std::to_string(1'000'000 + records);
    body +=
        R"({"id": )" + n + R"(, "is_read": )" + (records % 3 == 0 ? "true" : "false") +
        R"(, "title": "Presupuesto )" + n +
        R"( aceptado", "body": "El cliente aceptó el presupuesto de ventanas correderas \u00e1", )"
        R"("created_at": "2026-12-15T09:00:00Z", "link": "/quotes/)" +
        n + R"("})";
    ++records;
  }
  body += "]}";
  return body;
}

void BM_ReadFeedAnswer1MB(benchmark::State& state) {
  std::size_t records = 0;
  const std::string body = feed_answer_of_size(1024 * 1024, records);
  for (auto _ : state) {
    auto outcome = feed::read_feed_answer(body);
    if (outcome.records.size() != records) state.SkipWithError("answer not read in full");
    benchmark::DoNotOptimize(outcome);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ReadFeedAnswer1MB)->Unit(benchmark::kMillisecond);

// One whole fetch (request, head, 20-record answer, reading) over a loopback
// connection that stays open between fetches. The CPU time is this process's
// share; the server runs in another process.
void BM_FetchOverReusedConnection(benchmark::State& state) {
  // 0 runs over http and 1 over https. The CA is made in both cases because the client settings
  // take its certificate either way.
  const bool tls = state.range(0) != 0;
  feed_test::TempDir directory;
  const auto ca = feed_test::make_test_ca(directory.path);
  std::size_t records = 0;
  const std::string body = feed_answer_of_size(2500, records);
  feed_test::LocalServer server({"--body", body}, tls ? &ca : nullptr);
  auto client = feed_test::make_client(feed_test::local_settings(server.origin(), ca.ca_pem));
  const base::Result<std::vector<base::Cookie>> cookies(
      std::vector<base::Cookie>{{"session", "0123456789abcdef0123456789abcdef"}, {"lang", "es"}});

  for (auto _ : state) {
    const auto outcome = feed::fetch_feed_with_cookies(client, cookies);
    if (outcome.kind != feed::FeedOutcomeKind::Accepted || outcome.records.size() != records) {
      state.SkipWithError("fetch failed");
      break;
    }
  }
  // Each call of this function has its own server, so this counts one run's connections; a figure
  // growing with the iterations would mean they were not being reused.
  state.counters["connections"] = server.accepted_connections();
  state.SetLabel(tls ? "https" : "http");
}
BENCHMARK(BM_FetchOverReusedConnection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
