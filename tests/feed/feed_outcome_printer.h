/*
 * Overloads PrintTo, which GoogleTest finds by argument-dependent lookup, so that a failed
 * expectation prints an outcome's kind and its records as readable text.
 */
#pragma once

#include <ostream>

#include "feed/feed_outcome.h"

namespace feed {

// Readable failure messages for outcomes in test expectations.
inline void PrintTo(FeedOutcomeKind kind, std::ostream* out) {
  // Indexed by the enumerator's numeric value, so the order here must follow FeedOutcomeKind.
  static constexpr const char* names[] = {"Unavailable", "NoSession", "Rejected", "Accepted"};
  *out << names[static_cast<int>(kind)];
}

inline void PrintTo(const FeedOutcome& outcome, std::ostream* out) {
  PrintTo(outcome.kind, out);
  *out << " [";
  for (const auto& record : outcome.records) {
    *out << " {id=" << (record.id ? std::to_string(*record.id) : "none")
         << " read=" << record.is_read << " title=" << (record.title ? *record.title : "none")
         << " body=" << (record.body ? *record.body : "none") << "}";
  }
  *out << " ]";
}

}  // namespace feed
