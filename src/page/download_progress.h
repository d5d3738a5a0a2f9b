#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace page {

// How often the window and the launcher are told of progress: often enough to
// look alive, rarely enough to cost nothing.
inline constexpr unsigned DOWNLOAD_PROGRESS_INTERVAL_MS = 250;

// "850 B", "12,3 kB", "1,2 MB", "3,4 GB": decimal units, one decimal, a
// comma as the decimal mark.
std::string byte_size_text(std::uint64_t bytes);

// "quedan 20 s", "quedan 3 min", "quedan 1 h 5 min".
std::string time_left_text(std::uint64_t seconds);

// The transfer rate, smoothed so that the time left does not jump with every
// burst of the network. Fed with the bytes received so far at a time of the
// caller's clock.
struct RateEstimate {
  double bytes_per_second = 0;
  std::uint64_t last_bytes = 0;
  double last_seconds = 0;
  bool started = false;
};
void observe_rate(RateEstimate& rate, std::uint64_t received, double now_seconds);

// Seconds until the rest arrives at that rate; nothing while the size or the
// rate is unknown.
std::optional<std::uint64_t> seconds_left(std::uint64_t received, std::uint64_t total,
                                          double bytes_per_second);

// A running download's line: "1,2 MB de 5,0 MB · 24 % · quedan 20 s"; with
// an unknown size (0) only what arrived, "1,2 MB".
std::string download_progress_text(std::uint64_t received, std::uint64_t total,
                                   std::optional<std::uint64_t> left);

// The share of the announced size that arrived, 0..1; nothing when the size
// is unknown (the bar then pulses).
std::optional<double> download_fraction(std::uint64_t received, std::uint64_t total);

struct TransferAmount {
  std::uint64_t received = 0;
  std::uint64_t total = 0;  // 0: unknown
};

// The launcher's one figure for all running downloads together: what arrived
// of those whose size is known, over their sizes; 0 while no size is known;
// nothing when no download runs.
std::optional<double> overall_fraction(const std::vector<TransferAmount>& running);

// Ended downloads stay in the window until dismissed; beyond this many the
// oldest ended one makes room, so that a day of downloads does not fill it.
inline constexpr std::size_t ENDED_DOWNLOAD_ROWS_KEPT = 5;

enum class DownloadRowState { Running, Finished, Failed, Cancelled };

// What a row in the window offers in each state.
struct DownloadRowActions {
  bool cancel = false;
  bool open = false;
  bool show_in_folder = false;
  bool retry = false;
  bool dismiss = false;

  bool operator==(const DownloadRowActions&) const = default;
};
DownloadRowActions download_row_actions(DownloadRowState state);

// The line under the name once a download ended.
std::string download_outcome_text(DownloadRowState state, std::uint64_t size);

}  // namespace page
