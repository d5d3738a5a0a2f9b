/*
 * Sorts a feed answer by parsing the whole body into a JSON tree and then applying the rules to
 * that tree in turn. The order of the checks matters: a NUL byte, invalid JSON or too much nesting
 * gives the default outcome before the document's shape can make it Rejected. Once "success" is
 * true the answer is Accepted whatever "data" holds, and a malformed record loses only its own
 * fields.
 */
#include "feed_answer_reference.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "feed/feed_answer.h"

namespace fuzz {
namespace {

using feed::FeedOutcome;
using feed::FeedOutcomeKind;
using feed::FeedRecord;
using nlohmann::json;

// Without recursion: fuzz inputs may nest tens of thousands of levels.
int depth_of(const json& document) {
  int deepest = 0;
  std::vector<std::pair<const json*, int>> pending = {{&document, 0}};
  while (!pending.empty()) {
    // Copied rather than referenced, because pop_back destroys the entry.
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    // Only arrays and objects count, empty ones included: 7 gives 0, [] gives 1 and {"a": [1]}
    // gives 2.
    deepest = std::max(deepest, depth + 1);
    for (const auto& element : *value) pending.emplace_back(&element, depth + 1);
  }
  return deepest;
}

std::optional<std::int64_t> read_id(const json& value) {
  // The parser stores non-negative integers as unsigned, so the upper bound is checked here:
  // 9223372036854775807 is kept, 9223372036854775808 gives no id. Negative integers take the
  // signed branch below; 1.0 and "1" give none.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::string> read_text(const json& record, const char* name) {
  const auto member = record.find(name);
  if (member == record.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

FeedRecord read_record(const json& element) {
  FeedRecord record;
  // An element that is not an object still yields a record, so the list keeps the array's length
  // and order.
  if (!element.is_object()) return record;
  if (const auto id = element.find("id"); id != element.end()) record.id = read_id(*id);
  if (const auto is_read = element.find("is_read"); is_read != element.end()) {
    // Only a JSON true counts; 1 or "true" reads as false.
    record.is_read = is_read->is_boolean() && is_read->get<bool>();
  }
  record.title = read_text(element, "title");
  record.body = read_text(element, "body");
  return record;
}

}  // namespace

FeedOutcome read_feed_answer_as_tree(std::string_view body) {
  // The parser takes a NUL between tokens for the end of input, so without this check {} followed
  // by a NUL and further bytes would parse.
  if (body.find('\0') != std::string_view::npos) return {};
  // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
  const json document = json::parse(body.begin(), body.end(), nullptr, false);
  if (document.is_discarded()) return {};
  if (depth_of(document) > feed::MAX_ANSWER_NESTING) return {};
  if (!document.is_object()) return {FeedOutcomeKind::Rejected, {}};
  const auto success = document.find("success");
  if (success == document.end() || !success->is_boolean() || !success->get<bool>()) {
    return {FeedOutcomeKind::Rejected, {}};
  }
  FeedOutcome outcome{FeedOutcomeKind::Accepted, {}};
  const auto data = document.find("data");
  if (data == document.end() || !data->is_array()) return outcome;
  for (const auto& element : *data) outcome.records.push_back(read_record(element));
  return outcome;
}

}  // namespace fuzz
