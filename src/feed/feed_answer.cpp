#include "feed/feed_answer.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace feed {
namespace {

using nlohmann::json;

// Reads the answer as the parser walks it, keeping only what the records
// need: no document tree is built, so ignored members of any size cost
// nothing but the parse. Depth counts the containers open around an event;
// the answer object is at depth 0, `data` at 1, a record at 2 and its members
// at 3.
class AnswerReader : public nlohmann::json_sax<json> {
 public:
  bool null() override { return begin_value(Value::Other); }
  bool boolean(bool value) override { return begin_value(value ? Value::True : Value::False); }
  bool number_integer(number_integer_t value) override {
    id_value_ = value;
    return begin_value(Value::Integer);
  }
  bool number_unsigned(number_unsigned_t value) override {
    // Integers above the signed range are no id.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return begin_value(Value::Other);
    }
    id_value_ = static_cast<std::int64_t>(value);
    return begin_value(Value::Integer);
  }
  // Fractions, exponents and integers beyond 64 bits are no id.
  bool number_float(number_float_t, const string_t&) override { return begin_value(Value::Other); }
  bool string(string_t& value) override {
    text_value_ = &value;
    const bool keep_going = begin_value(Value::Text);
    text_value_ = nullptr;
    return keep_going;
  }
  bool binary(binary_t&) override { return begin_value(Value::Other); }

  bool start_object(std::size_t) override { return open(Value::Object); }
  bool start_array(std::size_t) override { return open(Value::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ == 1) {
      answer_key_ = name == "success" ? AnswerKey::Success
                    : name == "data"  ? AnswerKey::Data
                                      : AnswerKey::Other;
    } else if (depth_ == 3 && in_data_ && in_record_) {
      record_key_ = name == "id"        ? RecordKey::Id
                    : name == "is_read" ? RecordKey::IsRead
                    : name == "title"   ? RecordKey::Title
                    : name == "body"    ? RecordKey::Body
                                        : RecordKey::Other;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  FeedOutcome outcome() {
    if (!answer_is_object_ || !success_) return {FeedOutcomeKind::Rejected, {}};
    return {FeedOutcomeKind::Accepted, std::move(records_)};
  }

 private:
  enum class Value { Other, True, False, Integer, Text, Object, Array };
  enum class AnswerKey { Other, Success, Data };
  enum class RecordKey { Other, Id, IsRead, Title, Body };

  bool open(Value kind) {
    if (!begin_value(kind)) return false;
    if (depth_ == 1) in_data_ = kind == Value::Array && answer_key_ == AnswerKey::Data;
    if (depth_ == 2) in_record_ = kind == Value::Object;
    return ++depth_ <= MAX_ANSWER_NESTING;
  }

  bool close() {
    --depth_;
    if (depth_ == 1) in_data_ = false;
    if (depth_ == 2) in_record_ = false;
    return true;
  }

  // Any value, containers included, where it begins.
  bool begin_value(Value kind) {
    if (depth_ == 0) {
      answer_is_object_ = kind == Value::Object;
    } else if (depth_ == 1 && answer_is_object_) {
      if (answer_key_ == AnswerKey::Success) success_ = kind == Value::True;
      // A later `data` replaces an earlier one, as it would in a parsed tree.
      if (answer_key_ == AnswerKey::Data) records_.clear();
    } else if (depth_ == 2 && in_data_) {
      if (records_.size() == MAX_FEED_RECORDS) return false;
      records_.emplace_back();
    } else if (depth_ == 3 && in_data_ && in_record_) {
      FeedRecord& record = records_.back();
      switch (record_key_) {
        case RecordKey::Id:
          record.id = kind == Value::Integer ? std::optional(id_value_) : std::nullopt;
          break;
        case RecordKey::IsRead:
          record.is_read = kind == Value::True;
          break;
        case RecordKey::Title:
          record.title = read_text(kind);
          break;
        case RecordKey::Body:
          record.body = read_text(kind);
          break;
        case RecordKey::Other:
          break;
      }
    }
    return true;
  }

  std::optional<std::string> read_text(Value kind) {
    if (kind != Value::Text) return std::nullopt;
    return std::move(*text_value_);
  }

  int depth_ = 0;
  bool answer_is_object_ = false;
  bool success_ = false;
  bool in_data_ = false;    // the container open at depth 1 is the answer's `data` array
  bool in_record_ = false;  // the container open at depth 2 is an object in `data`
  AnswerKey answer_key_ = AnswerKey::Other;
  RecordKey record_key_ = RecordKey::Other;
  std::int64_t id_value_ = 0;
  string_t* text_value_ = nullptr;
  std::vector<FeedRecord> records_;
};

}  // namespace

FeedOutcome read_feed_answer(std::string_view body) {
  // The parser takes a NUL byte for the end of the input, which would let
  // anything after it through; JSON text never holds one raw.
  if (body.find('\0') != std::string_view::npos) return {};
  try {
    AnswerReader reader;
    if (!json::sax_parse(body.begin(), body.end(), &reader)) return {};
    return reader.outcome();
  } catch (...) {
    // Only resource exhaustion can get here; it ends this fetch like any
    // unreadable body.
    return {};
  }
}

}  // namespace feed
