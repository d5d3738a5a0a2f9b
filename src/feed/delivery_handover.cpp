/*
 * Turns a poller state into one line of text and back, and picks the state to continue from: id 42
 * with a baseline becomes "42 1\n".
 */
#include "feed/delivery_handover.h"

#include <charconv>
#include <cstdint>

namespace feed {

std::string handover_note(const PollerState& state) {
  return std::to_string(state.last_seen_id) + (state.baseline_taken ? " 1\n" : " 0\n");
}

std::optional<PollerState> read_handover_note(std::string_view note) {
  // "<last_seen_id> <0|1>\n", nothing more.
  std::int64_t last_seen_id = 0;
  const char* const end = note.data() + note.size();
  const auto [after_id, error] = std::from_chars(note.data(), end, last_seen_id);
  if (error != std::errc() || after_id == note.data()) return std::nullopt;
  // Comparing the whole remainder, newline included, refuses a truncated "42 1".
  const std::string_view rest(after_id, static_cast<std::size_t>(end - after_id));
  if (rest == " 1\n") return PollerState{last_seen_id, true};
  if (rest == " 0\n") return PollerState{last_seen_id, false};
  return std::nullopt;
}

PollerState state_on_taking_over(const PollerState& own, std::optional<PollerState> handed) {
  // The note wins even with the lower mark: own 50, handed 42 goes on from 42.
  if (own.baseline_taken && handed && handed->baseline_taken) return *handed;
  return own;
}

}  // namespace feed
