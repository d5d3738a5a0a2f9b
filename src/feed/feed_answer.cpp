#include "feed/feed_answer.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace feed {
namespace {

using nlohmann::json;

// True when no array or object opens deeper than the limit. Brackets inside
// strings are skipped; for malformed input the answer does not matter because
// the parser refuses it anyway.
bool nesting_within_limit(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Integer literals only: the parser keeps fractions and exponents as floating
// point and integers above the signed range as unsigned.
std::optional<std::int64_t> read_id(const json& value) {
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
  if (!element.is_object()) return record;
  if (const auto id = element.find("id"); id != element.end()) record.id = read_id(*id);
  if (const auto is_read = element.find("is_read"); is_read != element.end()) {
    record.is_read = is_read->is_boolean() && is_read->get<bool>();
  }
  record.title = read_text(element, "title");
  record.body = read_text(element, "body");
  return record;
}

FeedOutcome read_parsed_answer(const json& document) {
  if (!document.is_object()) return {FeedOutcomeKind::Rejected, {}};
  const auto success = document.find("success");
  if (success == document.end() || !success->is_boolean() || !success->get<bool>()) {
    return {FeedOutcomeKind::Rejected, {}};
  }
  FeedOutcome outcome{FeedOutcomeKind::Accepted, {}};
  const auto data = document.find("data");
  if (data == document.end() || !data->is_array()) return outcome;
  outcome.records.reserve(data->size());
  for (const auto& element : *data) outcome.records.push_back(read_record(element));
  return outcome;
}

}  // namespace

FeedOutcome read_feed_answer(std::string_view body) {
  // The parser takes a NUL byte for the end of the input, which would let
  // anything after it through; JSON text never holds one raw.
  if (body.find('\0') != std::string_view::npos) return {};
  if (!nesting_within_limit(body, MAX_ANSWER_NESTING)) return {};
  try {
    const json document =
        json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return {};
    return read_parsed_answer(document);
  } catch (...) {
    // Only resource exhaustion can get here; it ends this fetch like any
    // unreadable body.
    return {};
  }
}

}  // namespace feed
