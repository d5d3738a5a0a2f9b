/*
 * Checks which choice is made for a response and which title a document gets. Both are driven by
 * tables: a row holds the inputs and the expected result, and a loop feeds it to the function
 * under test, so a new rule usually needs just a row. The rows that combine several facts matter
 * most, since they pin which rule wins when two apply.
 */
#include "page/response_decision.h"

#include <gtest/gtest.h>

namespace {

using page::ResponseChoice;

// The facts are filled by position, and many neighbours are bool, so moving a field in
// ResponseFacts can change what the rows mean and still compile.
struct Case {
  const char* name;
  page::ResponseFacts facts;
  ResponseChoice expected;
};

// The rows fix an order for top documents. Refuse beats Download and the retry: a frame's move is
// refused with an attachment and with the service's 503. The retry beats Download and ShowBeside:
// the service's 504 with an attachment the view cannot show still gives ShowThenRetry, as does its
// 503 with a PDF type. Download beats ShowBeside. Where the first fact is false, a document in a
// frame, the expected choice is Show whatever else is set.
TEST(DecideResponse, Table) {
  // A retry takes a top document, the service as sender and status 502, 503 or 504; 500, 404 and
  // another site's 503 are just shown. A PDF goes beside when it reaches the service's page after
  // a press; without either one it is Show.
  const Case cases[] = {
      {"page", {true, true, "", 200, true, "", false, false, false, true}, ResponseChoice::Show},
      {"inline",
       {true, true, "inline", 200, true, "", false, false, false, true},
       ResponseChoice::Show},
      {"attachment",
       {true, true, "attachment", 200, true, "", false, false, false, true},
       ResponseChoice::Download},
      {"attachment in capitals",
       {true, true, "AttachMent", 200, false, "", false, false, false, true},
       ResponseChoice::Download},
      {"attachment with its name",
       {true, true, " attachment; filename=a.pdf", 200, false, "", false, false, false, true},
       ResponseChoice::Download},
      {"type the view cannot show",
       {true, false, "", 200, true, "", false, false, false, true},
       ResponseChoice::Download},
      {"attachment in a frame",
       {false, true, "attachment", 200, true, "", false, false, false, true},
       ResponseChoice::Show},
      {"unknown type in a frame",
       {false, false, "", 200, true, "", false, false, false, true},
       ResponseChoice::Show},
      {"502 of the service",
       {true, true, "", 502, true, "", false, false, false, true},
       ResponseChoice::ShowThenRetry},
      {"503 of the service",
       {true, true, "", 503, true, "", false, false, false, true},
       ResponseChoice::ShowThenRetry},
      {"504 of the service",
       {true, false, "attachment", 504, true, "", false, false, false, true},
       ResponseChoice::ShowThenRetry},
      {"500 of the service",
       {true, true, "", 500, true, "", false, false, false, true},
       ResponseChoice::Show},
      {"404 of the service",
       {true, true, "", 404, true, "", false, false, false, true},
       ResponseChoice::Show},
      {"503 of another site",
       {true, true, "", 503, false, "", false, false, false, true},
       ResponseChoice::Show},
      {"503 in a frame of the service",
       {false, true, "", 503, true, "", false, false, false, true},
       ResponseChoice::Show},
      {"not HTTP", {true, true, "", 0, false, "", false, false, false, true}, ResponseChoice::Show},
      // Documents for the engine's viewer.
      {"PDF reaching the service's page",
       {true, true, "", 200, true, "application/pdf", true, false, false, true},
       ResponseChoice::ShowBeside},
      {"PDF of another site reaching the service's page",
       {true, true, "inline", 200, false, "application/pdf", true, false, false, true},
       ResponseChoice::ShowBeside},
      {"PDF sent as an attachment",
       {true, true, "attachment", 200, true, "application/pdf", true, false, false, true},
       ResponseChoice::Download},
      {"PDF in a frame of the service's page",
       {false, true, "", 200, true, "application/pdf", true, false, false, true},
       ResponseChoice::Show},
      {"PDF in a document window",
       {true, true, "", 200, true, "application/pdf", true, true, false, true},
       ResponseChoice::ShowAsDocument},
      {"PDF the page opened a window for (blob: is not HTTP)",
       {true, true, "", 0, false, "application/pdf", false, false, true, true},
       ResponseChoice::ShowAsDocument},
      {"PDF reaching another site's page",
       {true, true, "", 200, false, "application/pdf", false, false, false, true},
       ResponseChoice::Show},
      {"PDF reaching the service's page without a press",
       {true, true, "", 200, true, "application/pdf", true, false, false, false},
       ResponseChoice::Show},
      {"page reaching the service's page",
       {true, true, "", 200, true, "text/html", true, false, false, true},
       ResponseChoice::Show},
      {"gateway error of the service with a PDF type",
       {true, true, "", 503, true, "application/pdf", true, false, false, true},
       ResponseChoice::ShowThenRetry},
      // A top document another site's frame asked for without a press.
      {"a frame's move of the window",
       {true, true, "", 200, false, "text/html", true, false, false, false, true},
       ResponseChoice::Refuse},
      {"a frame's move of the window to an attachment",
       {true, true, "attachment", 200, false, "", true, false, false, false, true},
       ResponseChoice::Refuse},
      {"a frame's move of the window to a gateway error of the service",
       {true, true, "", 503, true, "text/html", true, false, false, false, true},
       ResponseChoice::Refuse},
      {"a frame's own navigation, whatever it asked",
       {false, true, "", 200, false, "text/html", true, false, false, false, true},
       ResponseChoice::Show},
  };
  for (const Case& c : cases) EXPECT_EQ(page::decide_response(c.facts), c.expected) << c.name;
}

// The file name wins if anything is left of it without control characters: \x01 leaves nothing, so
// x.pdf comes from the address. The address gives its last path segment without query or fragment,
// percent-decoded: presupuesto%2042.pdf?v=1#page=2 becomes presupuesto 42.pdf. A broken escape
// such as %2. stays as written, and a line feed from %0A is dropped. With no segment, the whole
// address is the title.
TEST(DocumentTitle, FileNameElseAddress) {
  const struct {
    const char* filename;
    const char* uri;
    const char* expected;
  } cases[] = {
      {"Factura 12.pdf", "http://h/descarga?id=12", "Factura 12.pdf"},
      {"", "http://h/docs/presupuesto%2042.pdf?v=1#page=2", "presupuesto 42.pdf"},
      {"", "http://h/docs/ma%C3%B1ana.pdf", "mañana.pdf"},
      {"", "http://h/docs/100%25.pdf", "100%.pdf"},
      {"", "http://h/docs/roto%2.pdf", "roto%2.pdf"},
      {"", "http://h/docs/a%0Ab.pdf", "ab.pdf"},
      {"", "blob:http://h/4f1c-9a", "Documento sin título"},
      {"Factura 7.pdf", "blob:http://h/4f1c-9a", "Factura 7.pdf"},
      {"", "http://h/", "http://h/"},
      {"\x01", "http://h/x.pdf", "x.pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::document_title(c.filename, c.uri), c.expected) << c.uri;
  }
}

// A document the page made is named by what is written in it.
TEST(DocumentTitle, AMadeDocumentByItsWrittenTitle) {
  // The written title counts where titled_by_content is true: no file name and a blob: address,
  // its scheme in capitals or not. A tab is removed, not turned into a space, and a title of
  // blanks falls back to the fixed text.
  const struct {
    const char* filename;
    const char* uri;
    const char* written;
    bool by_content;
    const char* expected;
  } cases[] = {
      {"", "blob:http://h/4f1c-9a", "Factura 77", true, "Factura 77"},
      {"", "BLOB:http://h/4f1c-9a", "Fac\ttura", true, "Factura"},
      {"", "blob:http://h/4f1c-9a", "  ", true, "Documento sin título"},
      {"F.pdf", "blob:http://h/4f1c-9a", "Factura 77", false, "F.pdf"},
      {"", "http://h/docs/f.pdf", "Factura 77", false, "f.pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::titled_by_content(c.filename, c.uri), c.by_content) << c.uri;
    // The written title is passed in rows with by_content false too, which shows that it is
    // ignored there.
    EXPECT_EQ(page::document_title(c.filename, c.uri, c.written), c.expected) << c.written;
  }
}

}  // namespace
