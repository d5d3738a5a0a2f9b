// The feed client against servers that are broken or hostile. Each fetch runs
// in a forked child, so that a crash is seen as one and the peak memory of the
// fetch is the child's own: for each server the first fetch must end in the
// right outcome within a small multiple of the body bound, and the next fetch
// through the same client must work.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "feed/feed_client.h"
#include "feed_outcome_printer.h"
#include "local_server.h"

namespace {

using feed::FeedOutcome;
using feed::FeedOutcomeKind;
using feed::FeedRecord;
using feed_test::LocalServer;
using namespace std::chrono_literals;
using Cookies = base::Result<std::vector<base::Cookie>>;

constexpr std::size_t MIB = 1024 * 1024;
// The production body bound, so that the memory figures are the real ones.
constexpr std::size_t BODY_BOUND = 32 * MIB;
// What one fetch may add to the process's peak resident memory: the body
// itself and what is read out of it, at most the record limit's worth of
// records in a vector that doubles as it grows.
constexpr std::size_t PEAK_GROWTH_LIMIT = 3 * BODY_BOUND;
// The worst case is a body that is one long string: the JSON lexer holds the
// string twice while it reads it, in buffers that double as they grow.
constexpr std::size_t ONE_STRING_PEAK_GROWTH_LIMIT = 7 * BODY_BOUND;

// Sanitizers keep shadow memory and freed blocks of their own, so the figure
// says nothing about the client there; the outcomes are still checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MEMORY_IS_MEASURED = false;
#else
constexpr bool MEMORY_IS_MEASURED = true;
#endif

const std::vector<base::Cookie> session_cookies = {{"a", "1"}};
const FeedOutcome one_record{FeedOutcomeKind::Accepted,
                             {FeedRecord{1, false, std::nullopt, std::nullopt}}};

// Starts the peak resident set afresh from the current one: a forked child
// otherwise inherits its parent's peak, which may lie far above its own. Free
// heap memory left over from the parent goes back to the system first, so
// that what the fetch allocates is counted and not hidden in pages that are
// resident already.
bool reset_peak_resident_bytes() {
  malloc_trim(0);
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.close();
  return static_cast<bool>(clear_refs);
}

// The peak resident set of this process since the last reset, in bytes.
std::size_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// The same text as repeated_text in feed_test_server.py.
std::string repeated_text(const std::string& unit, std::size_t size) {
  std::string text;
  while (text.size() + unit.size() <= size) text += unit;
  return text + std::string(size - text.size(), 'x');
}

// Limits of the large bodies leave room for instrumented builds, which read
// them many times slower; the bound, not the limit, ends those fetches.
struct HostileCase {
  const char* name;
  std::vector<std::string> server;
  bool tls = false;
  std::chrono::milliseconds head_timeout = 5s;
  std::chrono::milliseconds body_timeout = 5s;
  FeedOutcomeKind expected = FeedOutcomeKind::Unavailable;
  // For an Accepted outcome: what the records must be; empty when they are right.
  std::function<std::string(const FeedOutcome&)> check_records = {};
  // A fetch ended by a time limit ends at that limit, not before or long after.
  std::optional<std::chrono::milliseconds> ends_at = std::nullopt;
  std::size_t peak_growth_limit = PEAK_GROWTH_LIMIT;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

// What the child tells its parent; plain bytes through a pipe.
struct ChildReport {
  FeedOutcomeKind first = FeedOutcomeKind::Unavailable;
  FeedOutcomeKind second = FeedOutcomeKind::Unavailable;
  bool second_is_one_record = false;
  char records_mismatch[256] = {};
  std::size_t peak_growth = 0;
  long long first_milliseconds = 0;
};

class HostileService : public testing::TestWithParam<HostileCase> {
 protected:
  feed_test::TempDir ca_directory;
  feed_test::TestCa ca = feed_test::make_test_ca(ca_directory.path);
};

// Runs the two fetches in a child and returns its report; fails the test when
// the child does not end normally.
std::optional<ChildReport> fetch_twice_in_child(const feed::FeedClientSettings& settings,
                                                const HostileCase& hostile) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    ChildReport report;
    auto client = feed_test::make_client(settings);
    if (!reset_peak_resident_bytes()) _exit(4);
    const std::size_t peak_before = peak_resident_bytes();
    const auto started = std::chrono::steady_clock::now();
    const FeedOutcome first = feed::fetch_feed_with_cookies(client, Cookies(session_cookies));
    report.first_milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
    report.peak_growth = peak_resident_bytes() - peak_before;
    report.first = first.kind;
    if (hostile.check_records) {
      hostile.check_records(first).copy(report.records_mismatch,
                                        sizeof report.records_mismatch - 1);
    }
    const FeedOutcome second = feed::fetch_feed_with_cookies(client, Cookies(session_cookies));
    report.second = second.kind;
    report.second_is_one_record = second == one_record;
    const bool written = write(pipe_fds[1], &report, sizeof report) == sizeof report;
    _exit(written ? 0 : 3);
  }
  close(pipe_fds[1]);
  ChildReport report;
  const bool complete = read(pipe_fds[0], &report, sizeof report) == sizeof report;
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the fetching child did not end normally, status " << status;
  if (!complete) return std::nullopt;
  return report;
}

TEST_P(HostileService, EndsRightWithinTheMemoryBoundAndTheNextFetchWorks) {
  const HostileCase& hostile = GetParam();
  LocalServer server(hostile.server, hostile.tls ? &ca : nullptr);
  auto settings = feed_test::local_settings(server.origin(), ca.ca_pem);
  settings.max_body_bytes = BODY_BOUND;
  settings.head_timeout = hostile.head_timeout;
  settings.body_timeout = hostile.body_timeout;

  const auto report = fetch_twice_in_child(settings, hostile);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->first, hostile.expected);
  EXPECT_STREQ(report->records_mismatch, "");
  if (MEMORY_IS_MEASURED) {
    EXPECT_LE(report->peak_growth, hostile.peak_growth_limit);
  }
  if (hostile.ends_at) {
    // The library's own connection timer may fire a clock tick early.
    EXPECT_GE(report->first_milliseconds, (*hostile.ends_at - 20ms).count());
    EXPECT_LT(report->first_milliseconds, (*hostile.ends_at + 3s).count());
  }
  EXPECT_EQ(report->second, FeedOutcomeKind::Accepted);
  EXPECT_TRUE(report->second_is_one_record);

  const double growth_mib = static_cast<double>(report->peak_growth) / MIB;
  RecordProperty("peak_growth_mib", std::to_string(growth_mib));
  RecordProperty("first_fetch_ms", std::to_string(report->first_milliseconds));
  std::printf("%s: first fetch %lld ms, peak memory +%.1f MiB\n", hostile.name,
              report->first_milliseconds, growth_mib);
}

std::string check_many_records(const FeedOutcome& outcome) {
  if (outcome.records.size() != 100'000) {
    return "records: " + std::to_string(outcome.records.size());
  }
  for (std::int64_t i = 1; i <= 100'000; ++i) {
    const FeedRecord expected{i, i % 2 == 0, "Aviso " + std::to_string(i),
                              "Texto " + std::to_string(i)};
    if (outcome.records[static_cast<std::size_t>(i - 1)] != expected) {
      return "record " + std::to_string(i) + " differs";
    }
  }
  return "";
}

std::string check_long_texts(const FeedOutcome& outcome) {
  if (outcome.records.size() != 2) return "records: " + std::to_string(outcome.records.size());
  for (std::int64_t i = 1; i <= 2; ++i) {
    const std::string number = std::to_string(i);
    const FeedRecord expected{i, i % 2 == 0, repeated_text("Título " + number + " «ñ» ", MIB),
                              repeated_text("Cuerpo " + number + " <b>&amp;</b> ", MIB)};
    if (outcome.records[static_cast<std::size_t>(i - 1)] != expected) {
      return "record " + number + " is not intact";
    }
  }
  return "";
}

const char* const CONTROL_AND_MARKUP_ANSWER =
    R"({"success": true, "data": [{"id": 5,
        "title": "<b>Pedido</b> & <script>alert(1)</script> <!-- x --> &lt;",
        "body": "\u0001\u0007\u001b[31mrojo\u001b[0m\t\r\n\u007f\u0000fin \\ \" <i>"}]})";

std::string check_control_and_markup(const FeedOutcome& outcome) {
  using namespace std::string_literals;
  const FeedRecord expected{5, false, "<b>Pedido</b> & <script>alert(1)</script> <!-- x --> &lt;",
                            "\x01\x07\x1b[31mrojo\x1b[0m\t\r\n\x7f\0fin \\ \" <i>"s};
  if (outcome.records.size() != 1 || outcome.records[0] != expected) return "texts changed";
  return "";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileService,
    testing::Values(
        // A head dribbled a byte a second ends at the head limit, not at the
        // first quiet second and not never.
        HostileCase{.name = "head_dribbled",
                    .server = {"--mode", "dribble-head", "--hostile-fetches", "1"},
                    .head_timeout = 2s,
                    .ends_at = 2s},
        HostileCase{.name = "endless_body_fast",
                    .server = {"--mode", "endless", "--hostile-fetches", "1"},
                    .head_timeout = 5s,
                    .body_timeout = 45s},
        HostileCase{
            .name = "endless_body_slow",
            .server = {"--mode", "endless-slow", "--interval", "0.05", "--hostile-fetches", "1"},
            .body_timeout = 1500ms,
            .ends_at = 1500ms},
        HostileCase{
            .name = "body_of_40_mb",
            .server = {"--mode", "big-body", "--size", "40000000", "--hostile-fetches", "1"},
            .body_timeout = 45s},
        HostileCase{.name = "body_just_under_the_bound",
                    .server = {"--mode", "big-body", "--size", std::to_string(BODY_BOUND),
                               "--hostile-fetches", "1"},
                    .body_timeout = 45s,
                    .expected = FeedOutcomeKind::Accepted,
                    .peak_growth_limit = ONE_STRING_PEAK_GROWTH_LIMIT},
        // Some sixteen million elements in a body within the bound: too many
        // records, refused without building them.
        HostileCase{.name = "body_of_tiny_elements",
                    .server = {"--mode", "tiny-elements", "--size", std::to_string(BODY_BOUND),
                               "--hostile-fetches", "1"},
                    .body_timeout = 45s},
        HostileCase{.name = "redirect_loop",
                    .server = {"--mode", "redirect-loop", "--hostile-fetches", "1"}},
        HostileCase{.name = "header_lines_of_1_mib",
                    .server = {"--mode", "huge-headers", "--hostile-fetches", "1"}},
        HostileCase{.name = "tls_handshake_stalled_midway",
                    .server = {"--stall-tls-connections", "1"},
                    .tls = true,
                    .head_timeout = 1500ms,
                    .ends_at = 1500ms},
        // The document is complete in both, so only the framing tells.
        HostileCase{.name = "closed_short_of_its_length",
                    .server = {"--mode", "close-mid-body", "--hostile-fetches", "1"}},
        HostileCase{.name = "closed_before_the_last_chunk",
                    .server = {"--mode", "close-mid-chunks", "--hostile-fetches", "1"}},
        HostileCase{.name = "records_100000",
                    .server = {"--mode", "records", "--count", "100000", "--hostile-fetches", "1"},
                    .expected = FeedOutcomeKind::Accepted,
                    .check_records = check_many_records},
        HostileCase{.name = "texts_of_1_mib",
                    .server = {"--mode", "records", "--count", "2", "--text-bytes",
                               std::to_string(MIB), "--hostile-fetches", "1"},
                    .tls = true,
                    .expected = FeedOutcomeKind::Accepted,
                    .check_records = check_long_texts},
        HostileCase{.name = "control_characters_and_markup",
                    .server = {"--body", CONTROL_AND_MARKUP_ANSWER, "--hostile-fetches", "1"},
                    .expected = FeedOutcomeKind::Accepted,
                    .check_records = check_control_and_markup}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
