#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace feed {

// One element of the feed's `data`, as read. Keeps the service's order.
struct FeedRecord {
  std::optional<std::int64_t> id;
  bool is_read = false;
  std::optional<std::string> title;
  std::optional<std::string> body;

  bool operator==(const FeedRecord&) const = default;
};

enum class FeedOutcomeKind { Unavailable, NoSession, Rejected, Accepted };

// The result of one fetch; records are carried only by Accepted.
struct FeedOutcome {
  FeedOutcomeKind kind = FeedOutcomeKind::Unavailable;
  std::vector<FeedRecord> records;

  bool operator==(const FeedOutcome&) const = default;
};

}  // namespace feed
