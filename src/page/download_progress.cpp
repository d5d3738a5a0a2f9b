/*
 * Turns byte counts and clock readings into the figures and lines that describe downloads.
 * observe_rate updates a smoothed rate, seconds_left turns that rate into a time, and
 * download_progress_text joins the time with the size and percentage texts built by the other
 * functions. The only state is the RateEstimate that the caller keeps between calls; the rest is
 * computed from the arguments. A total of 0 stands for an unknown size and is tested before each
 * division by it.
 */
#include "page/download_progress.h"

#include <algorithm>
#include <cmath>

#include "base/user_texts.h"

namespace page {
namespace {

// Newer samples weigh this much; the rest is the history.
constexpr double RATE_WEIGHT = 0.3;
// Samples closer together than this say more about the clock than the rate.
constexpr double SHORTEST_SAMPLE_SECONDS = 0.1;

// Rounds to whole tenths before splitting, so that a carry reaches the whole part: 12.96 becomes
// 130 tenths and reads "13,0". The unsigned cast needs a value that is not negative.
std::string one_decimal(double value) {
  auto tenths = static_cast<std::uint64_t>(std::llround(value * 10));
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

std::string byte_size_text(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  constexpr const char* UNITS[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  // 999,96 kB would round to "1000,0 kB": it is shown as the next unit.
  while (value >= 999.95 && unit + 1 < std::size(UNITS)) {
    // 1234567 bytes come in as 1234.567 kB and leave as 1.234567, shown as "1,2 MB". TB is the
    // last unit, so larger values just grow there.
    value /= 1000;
    ++unit;
  }
  return one_decimal(value) + " " + UNITS[unit];
}

std::string time_left_text(std::uint64_t seconds) {
  if (seconds < 60) return texts::time_left(std::to_string(seconds) + " s");
  // Rounded to the nearest minute before hours are split off: 3599 s make 60 minutes and read "1 h
  // 0 min", not "60 min".
  std::uint64_t minutes = (seconds + 30) / 60;
  if (minutes < 60) return texts::time_left(std::to_string(minutes) + " min");
  return texts::time_left(std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) +
                          " min");
}

void observe_rate(RateEstimate& rate, std::uint64_t received, double now_seconds) {
  if (!rate.started) {
    // The first call only sets the starting point; the rate stays 0, which seconds_left takes as
    // unknown.
    rate = RateEstimate{0, received, now_seconds, true};
    return;
  }
  double elapsed = now_seconds - rate.last_seconds;
  // A skipped sample leaves the starting point alone, so its bytes count in the next one accepted.
  // The second test also keeps the unsigned subtraction below from wrapping.
  if (elapsed < SHORTEST_SAMPLE_SECONDS || received < rate.last_bytes) return;
  double sample = static_cast<double>(received - rate.last_bytes) / elapsed;
  // A rate of 0 is no history to weigh, so the sample is taken whole. Later, 2000 B/s after 1000
  // B/s gives 0.3 * 2000 + 0.7 * 1000 = 1300.
  rate.bytes_per_second = rate.bytes_per_second == 0
                              ? sample
                              : RATE_WEIGHT * sample + (1 - RATE_WEIGHT) * rate.bytes_per_second;
  rate.last_bytes = received;
  rate.last_seconds = now_seconds;
}

std::optional<std::uint64_t> seconds_left(std::uint64_t received, std::uint64_t total,
                                          double bytes_per_second) {
  if (total == 0 || bytes_per_second <= 0) return std::nullopt;
  // More bytes than announced would make total - received wrap to a huge number.
  if (received >= total) return 0;
  // Rounded up, so that a remainder does not read as 0 s: 1500 bytes at 1000 B/s give 2.
  return static_cast<std::uint64_t>(
      std::ceil(static_cast<double>(total - received) / bytes_per_second));
}

std::optional<double> download_fraction(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return std::nullopt;
  return std::min(1.0, static_cast<double>(received) / static_cast<double>(total));
}

std::string download_progress_text(std::uint64_t received, std::uint64_t total,
                                   std::optional<std::uint64_t> left) {
  std::string text = byte_size_text(received);
  std::optional<double> fraction = download_fraction(received, total);
  if (!fraction) return text;
  // Floored: "100 %" only once everything is in.
  auto percent = static_cast<unsigned>(std::floor(*fraction * 100));
  text += " " + std::string(texts::PROGRESS_OF) + " " + byte_size_text(total) + " · " +
          std::to_string(percent) + " %";
  if (left) text += " · " + time_left_text(*left);
  return text;
}

std::optional<double> overall_fraction(const std::vector<TransferAmount>& running) {
  if (running.empty()) return std::nullopt;
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  for (const TransferAmount& amount : running) {
    if (amount.total == 0) continue;
    // Capped one by one, so that a download exceeding its announced size cannot hide what another
    // still lacks.
    received += std::min(amount.received, amount.total);
    total += amount.total;
  }
  if (total == 0) return 0.0;
  return static_cast<double>(received) / static_cast<double>(total);
}

DownloadRowActions download_row_actions(DownloadRowState state) {
  switch (state) {
    case DownloadRowState::Running:
      return {.cancel = true};
    case DownloadRowState::Finished:
      return {.open = true, .show_in_folder = true, .dismiss = true};
    case DownloadRowState::Failed:
    case DownloadRowState::Cancelled:
      return {.retry = true, .dismiss = true};
  }
  // Reached only by a value outside the enumerators, which then offers no action.
  return {};
}

std::string download_outcome_text(DownloadRowState state, std::uint64_t size) {
  switch (state) {
    case DownloadRowState::Running:
      return "";
    case DownloadRowState::Finished:
      return byte_size_text(size) + " · " + std::string(texts::DOWNLOAD_ROW_FINISHED);
    case DownloadRowState::Failed:
      return std::string(texts::DOWNLOAD_ROW_FAILED);
    case DownloadRowState::Cancelled:
      return std::string(texts::DOWNLOAD_ROW_CANCELLED);
  }
  return "";
}

}  // namespace page
