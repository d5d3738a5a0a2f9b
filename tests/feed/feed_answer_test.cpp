/*
 * Runs JSON bodies through the answer reader and compares the whole outcome, records included. The
 * table shows three grades of trouble: a body that isn't well-formed JSON, or passes a limit, is
 * Unavailable; a well-formed one without a top-level success of literal true is Rejected; and a
 * bad member inside an accepted answer costs just that member, not its record. Small builders
 * above the table wrap record text into a full body, and a separate test covers the limit on the
 * number of records.
 */
#include "feed/feed_answer.h"

#include "feed_outcome_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using feed::FeedOutcome;
using feed::FeedOutcomeKind;
using feed::FeedRecord;

// Short names keep the table's rows readable, and the rows below depend on them.
constexpr auto Accepted = FeedOutcomeKind::Accepted;
constexpr auto Rejected = FeedOutcomeKind::Rejected;
constexpr auto Unavailable = FeedOutcomeKind::Unavailable;

struct AnswerCase {
  const char* name;
  // A std::string and not a C string, because some bodies hold NUL bytes in the middle or at the
  // end and a C string would stop there.
  std::string body;
  FeedOutcome expected;
};

// The record expected when the id is the one usable member. Since an unusable is_read reads as
// false, {"id": 1, "is_read": 1} also gives with_id(1).
FeedRecord with_id(std::int64_t id) { return FeedRecord{id, false, std::nullopt, std::nullopt}; }
// Stands for an element that is kept although nothing in it could be used: a number, an empty
// match, or an object whose id is a string. Dropping such elements instead would change the record
// count and fail the rows. It must stay above the table, which copies it during start-up in order
// of definition.
const FeedRecord empty_record{};

// The text is spliced in unparsed, so despite the name it may hold several elements separated by
// commas, as order_kept does with three, or deliberately broken JSON.
std::string one_record(const std::string& record) {
  return R"({"success": true, "data": [)" + record + "]}";
}

// Zeros are the shortest elements that still count as records: elements(3) gives "data": [0,0,0],
// which reads as three empty records.
std::string elements(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "0" : ",0";
  return R"({"success": true, "data": [)" + list + "]}";
}

// The enclosing object adds a level of its own, so nested(2) is three levels deep and
// nested(MAX_ANSWER_NESTING - 1) lands exactly on the limit. The brackets sit in an ignored
// member, which shows that skipped values are held to the limit too.
std::string nested(int depth) {
  return R"({"success": true, "data": [], "x": )" + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

// In record_member_twice the later member wins even when it is unusable: id 1 is replaced by "1"
// and ends up absent, and is_read true is replaced by 0 and ends up false. An id of
// 9223372036854775808, one above the signed maximum, is dropped and not wrapped or rounded, and
// 17.0 is dropped although its value is whole. The bodies with a million or more brackets would
// exhaust the stack of a reader that recursed without a limit. Bad UTF-8 makes the whole body
// unreadable, even inside a member that is otherwise ignored.
const std::vector<AnswerCase> answer_cases = {
    // The answer as a whole.
    {"full_records",
     R"({"success": true, "data": [{"id": 7, "is_read": false, "title": "Pedido", "body": "Listo"},
                                   {"id": 8, "is_read": true, "title": "T", "body": "B", "extra": [1]}],
         "meta": {"ignored": true}})",
     {Accepted, {FeedRecord{7, false, "Pedido", "Listo"}, FeedRecord{8, true, "T", "B"}}}},
    {"order_kept",
     one_record(R"({"id": 3}, {"id": 1}, {"id": 2})"),
     {Accepted, {with_id(3), with_id(1), with_id(2)}}},
    {"no_data", R"({"success": true})", {Accepted, {}}},
    {"data_object", R"({"success": true, "data": {"id": 1}})", {Accepted, {}}},
    {"data_number", R"({"success": true, "data": 5})", {Accepted, {}}},
    {"data_empty", R"({"success": true, "data": []})", {Accepted, {}}},
    {"success_false", R"({"success": false, "data": [{"id": 1}]})", {Rejected, {}}},
    {"success_string", R"({"success": "true", "data": []})", {Rejected, {}}},
    {"success_number", R"({"success": 1, "data": []})", {Rejected, {}}},
    {"success_null", R"({"success": null})", {Rejected, {}}},
    {"success_missing", R"({"data": [{"id": 1}]})", {Rejected, {}}},
    {"success_nested_only", R"({"data": {"success": true}})", {Rejected, {}}},
    {"top_array", R"([{"success": true}])", {Rejected, {}}},
    {"top_string", R"("success")", {Rejected, {}}},
    {"top_true", "true", {Rejected, {}}},
    {"whitespace_around", " \t\r\n{\"success\": true}\n\t ", {Accepted, {}}},
    // Members named twice: the later one counts, as in a parsed tree.
    {"success_twice_last_false", R"({"success": true, "success": false})", {Rejected, {}}},
    {"success_twice_last_true", R"({"success": "no", "success": true})", {Accepted, {}}},
    {"data_twice_last_counts",
     R"({"success": true, "data": [{"id": 1}], "data": [{"id": 2}, 3]})",
     {Accepted, {with_id(2), empty_record}}},
    {"data_array_then_object",
     R"({"success": true, "data": [{"id": 1}], "data": {}})",
     {Accepted, {}}},
    {"record_member_twice",
     one_record(R"({"id": 1, "id": "1", "title": 5, "title": "t", "is_read": true, "is_read": 0})"),
     {Accepted, {FeedRecord{std::nullopt, false, "t", std::nullopt}}}},
    // Look-alike members at other levels are ignored.
    {"decoys_in_nested_objects",
     one_record(R"({"id": 4, "meta": {"id": 5, "title": "no"}, "body": ["no"]},
                   [{"id": 6}], {"x": [{"is_read": true}]})"),
     {Accepted, {with_id(4), empty_record, empty_record}}},
    {"data_inside_an_ignored_member",
     R"({"x": {"success": false, "data": [{"id": 9}]}, "success": true})",
     {Accepted, {}}},
    // Unreadable bodies.
    {"empty_body", "", {Unavailable, {}}},
    {"only_whitespace", "  \n", {Unavailable, {}}},
    {"html", "<!doctype html><p>Hola</p>", {Unavailable, {}}},
    {"trailing_value", R"({"success": true} {})", {Unavailable, {}}},
    {"trailing_garbage", R"({"success": true}x)", {Unavailable, {}}},
    {"truncated", R"({"success": true, "data": [)", {Unavailable, {}}},
    {"trailing_nul", std::string(R"({"success": true})") + '\0', {Unavailable, {}}},
    {"nul_then_garbage", std::string(R"({"success": true})") + '\0' + "garbage", {Unavailable, {}}},
    {"raw_nul_in_string",
     one_record(std::string("{\"title\": \"a") + '\0' + "b\"}"),
     {Unavailable, {}}},
    {"invalid_utf8_in_string", one_record("{\"title\": \"\xC3\x28\"}"), {Unavailable, {}}},
    {"overlong_utf8", one_record("{\"title\": \"\xC0\xAF\"}"), {Unavailable, {}}},
    {"surrogate_utf8", one_record("{\"title\": \"\xED\xA0\x80\"}"), {Unavailable, {}}},
    {"utf8_in_ignored_member", "{\"success\": true, \"x\": \"\xFF\"}", {Unavailable, {}}},
    {"comment", "{\"success\": true /* c */}", {Unavailable, {}}},
    {"deep_nesting", nested(1'000'000), {Unavailable, {}}},
    {"deep_unclosed", std::string(5'000'000, '['), {Unavailable, {}}},
    {"nesting_at_limit", nested(feed::MAX_ANSWER_NESTING - 1), {Accepted, {}}},
    {"brackets_in_strings_do_not_count",
     R"({"success": true, "x": ")" + std::string(10'000, '[') + R"(\"["})",
     {Accepted, {}}},
    // id: integer literals within the signed 64-bit range only.
    {"id_negative", one_record(R"({"id": -4})"), {Accepted, {with_id(-4)}}},
    {"id_zero", one_record(R"({"id": 0})"), {Accepted, {with_id(0)}}},
    {"id_max",
     one_record(R"({"id": 9223372036854775807})"),
     {Accepted, {with_id(9223372036854775807)}}},
    {"id_min",
     one_record(R"({"id": -9223372036854775808})"),
     {Accepted, {with_id(std::numeric_limits<std::int64_t>::min())}}},
    {"id_above_max", one_record(R"({"id": 9223372036854775808})"), {Accepted, {empty_record}}},
    {"id_above_unsigned",
     one_record(R"({"id": 18446744073709551616})"),
     {Accepted, {empty_record}}},
    {"id_below_min", one_record(R"({"id": -9223372036854775809})"), {Accepted, {empty_record}}},
    {"id_fraction", one_record(R"({"id": 17.0})"), {Accepted, {empty_record}}},
    {"id_exponent", one_record(R"({"id": 1e2})"), {Accepted, {empty_record}}},
    {"id_string", one_record(R"({"id": "17"})"), {Accepted, {empty_record}}},
    {"id_null", one_record(R"({"id": null})"), {Accepted, {empty_record}}},
    {"id_bool", one_record(R"({"id": true})"), {Accepted, {empty_record}}},
    // is_read: only the literal true.
    {"is_read_number", one_record(R"({"id": 1, "is_read": 1})"), {Accepted, {with_id(1)}}},
    {"is_read_string", one_record(R"({"id": 1, "is_read": "true"})"), {Accepted, {with_id(1)}}},
    {"is_read_false", one_record(R"({"id": 1, "is_read": false})"), {Accepted, {with_id(1)}}},
    {"is_read_true",
     one_record(R"({"is_read": true})"),
     {Accepted, {FeedRecord{std::nullopt, true, std::nullopt, std::nullopt}}}},
    // title and body: strings only.
    {"title_empty",
     one_record(R"({"title": ""})"),
     {Accepted, {FeedRecord{std::nullopt, false, "", std::nullopt}}}},
    {"title_null", one_record(R"({"title": null, "body": null})"), {Accepted, {empty_record}}},
    {"title_number_body_object",
     one_record(R"({"title": 5, "body": {"text": "x"}})"),
     {Accepted, {empty_record}}},
    {"text_escapes_and_utf8",
     one_record(R"({"title": "\u00d1and\u00fa \"q\"", "body": "l\u00ednea\n2 ✓"})"),
     {Accepted, {FeedRecord{std::nullopt, false, "Ñandú \"q\"", "línea\n2 ✓"}}}},
    {"text_with_nul_escape",
     one_record(R"({"body": "a\u0000b"})"),
     {Accepted, {FeedRecord{std::nullopt, false, std::nullopt, std::string("a\0b", 3)}}}},
    // Elements that are not objects.
    {"non_object_elements",
     one_record(R"(5, "x", null, [1], true, {"id": 2})"),
     {Accepted,
      {empty_record, empty_record, empty_record, empty_record, empty_record, with_id(2)}}},
};

// GoogleTest finds this by argument lookup and shows the case's name in its messages in place of
// the raw contents, which can run to megabytes.
void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answer.name; }

class ReadFeedAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ReadFeedAnswer, SortsTheBody) {
  const AnswerCase& answer = GetParam();
  EXPECT_EQ(feed::read_feed_answer(answer.body), answer.expected);
}

// Built inside the test, not with the table: bodies this size would slow the
// start of every test process of the suite.
TEST(ReadFeedAnswerLimit, CountsOnlyTheElementsOfData) {
  // Exactly at the limit each element still becomes a record, here a default one because the
  // elements are numbers.
  EXPECT_EQ(feed::read_feed_answer(elements(feed::MAX_FEED_RECORDS)),
            (FeedOutcome{Accepted, std::vector<FeedRecord>(feed::MAX_FEED_RECORDS)}));
  // One element more refuses the answer as a whole; it is not cut down to the first
  // MAX_FEED_RECORDS, and no records are returned.
  EXPECT_EQ(feed::read_feed_answer(elements(feed::MAX_FEED_RECORDS + 1)),
            (FeedOutcome{Unavailable, {}}));
  // The same oversized list, now within a complete answer nested under x. Neither its elements nor
  // its success and data members count for the outer answer, which has no data of its own and so
  // yields no records.
  EXPECT_EQ(feed::read_feed_answer(R"({"success": true, "x": )" +
                                   elements(feed::MAX_FEED_RECORDS + 1) + "}"),
            (FeedOutcome{Accepted, {}}));
}

INSTANTIATE_TEST_SUITE_P(Table, ReadFeedAnswer, testing::ValuesIn(answer_cases),
                         [](const testing::TestParamInfo<AnswerCase>& case_info) {
                           // GoogleTest requires these names to be unique within the suite and
                           // made of letters, digits and underscores, so new rows must keep to
                           // that.
                           return std::string(case_info.param.name);
                         });

}  // namespace
