/*
 * Chooses whether a response is shown, downloaded, or shown and then retried. The checks run in
 * order of precedence and the first match wins, so a gateway error from the service is retried
 * even if its type is unsupported or it is marked as an attachment.
 */
#include "page/response_decision.h"

#include <cctype>

namespace page {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The type alone, should the whole header value be passed.
std::string_view disposition_type(std::string_view disposition) {
  // With no semicolon, find gives npos and the whole text is kept; "Attachment; filename=a.pdf" is
  // cut to "Attachment", which the caller compares ignoring case.
  disposition = disposition.substr(0, disposition.find(';'));
  while (!disposition.empty() && (disposition.front() == ' ' || disposition.front() == '\t')) {
    disposition.remove_prefix(1);
  }
  while (!disposition.empty() && (disposition.back() == ' ' || disposition.back() == '\t')) {
    disposition.remove_suffix(1);
  }
  return disposition;
}

bool is_gateway_error(unsigned status) { return status == 502 || status == 503 || status == 504; }

}  // namespace

ResponseChoice decide_response(const ResponseFacts& facts) {
  // Subframes and subresources are shown whatever their status or headers.
  if (!facts.main_frame_main_resource) return ResponseChoice::Show;
  if (facts.from_service && is_gateway_error(facts.http_status)) {
    return ResponseChoice::ShowThenRetry;
  }
  if (!facts.mime_type_supported) return ResponseChoice::Download;
  if (equals_ignoring_case(disposition_type(facts.content_disposition), "attachment")) {
    return ResponseChoice::Download;
  }
  return ResponseChoice::Show;
}

}  // namespace page
