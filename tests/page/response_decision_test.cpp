/*
 * Checks how a response is handled: shown, downloaded, or shown with a retry to follow. Each table
 * row pairs the facts about one response with the expected choice, and the rows with several facts
 * set fix which one wins.
 */
#include "page/response_decision.h"

#include <gtest/gtest.h>

namespace {

using page::ResponseChoice;

struct Case {
  const char* name;
  // In order: main frame or not, whether the view can show the type, the content disposition, the
  // HTTP status (0 when not HTTP), and whether the service itself answered.
  page::ResponseFacts facts;
  ResponseChoice expected;
};

TEST(DecideResponse, Table) {
  // Frames always show here, even with an attachment or a 503. In the main frame a 502, 503 or 504
  // of the service wins over a download, as the 504 row with an attachment shows. The disposition
  // is matched without regard to case, leading space or parameters.
  const Case cases[] = {
      {"page", {true, true, "", 200, true}, ResponseChoice::Show},
      {"inline", {true, true, "inline", 200, true}, ResponseChoice::Show},
      {"attachment", {true, true, "attachment", 200, true}, ResponseChoice::Download},
      {"attachment in capitals", {true, true, "AttachMent", 200, false}, ResponseChoice::Download},
      {"attachment with its name",
       {true, true, " attachment; filename=a.pdf", 200, false},
       ResponseChoice::Download},
      {"type the view cannot show", {true, false, "", 200, true}, ResponseChoice::Download},
      {"attachment in a frame", {false, true, "attachment", 200, true}, ResponseChoice::Show},
      {"unknown type in a frame", {false, false, "", 200, true}, ResponseChoice::Show},
      {"502 of the service", {true, true, "", 502, true}, ResponseChoice::ShowThenRetry},
      {"503 of the service", {true, true, "", 503, true}, ResponseChoice::ShowThenRetry},
      {"504 of the service", {true, false, "attachment", 504, true}, ResponseChoice::ShowThenRetry},
      {"500 of the service", {true, true, "", 500, true}, ResponseChoice::Show},
      {"404 of the service", {true, true, "", 404, true}, ResponseChoice::Show},
      {"503 of another site", {true, true, "", 503, false}, ResponseChoice::Show},
      {"503 in a frame of the service", {false, true, "", 503, true}, ResponseChoice::Show},
      {"not HTTP", {true, true, "", 0, false}, ResponseChoice::Show},
  };
  for (const Case& c : cases) EXPECT_EQ(page::decide_response(c.facts), c.expected) << c.name;
}

}  // namespace
