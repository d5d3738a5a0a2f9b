#include "page/response_decision.h"

#include "base/user_texts.h"
#include "page/header_value.h"
#include "page/navigation_decision.h"
#include "page/percent_decoding.h"
#include "page/print_subject.h"

namespace page {
namespace {

bool is_gateway_error(unsigned status) { return status == 502 || status == 503 || status == 504; }

}  // namespace

ResponseChoice decide_response(const ResponseFacts& facts) {
  if (!facts.main_frame_main_resource) return ResponseChoice::Show;
  if (facts.moves_top_unasked) return ResponseChoice::Refuse;
  if (facts.from_service && is_gateway_error(facts.http_status)) {
    return ResponseChoice::ShowThenRetry;
  }
  if (!facts.mime_type_supported) return ResponseChoice::Download;
  if (equals_ignoring_case(header_token(facts.content_disposition), "attachment")) {
    return ResponseChoice::Download;
  }
  if (print_subject(facts.mime_type) == PrintSubject::Document) {
    if (facts.document_view || facts.opened_empty) return ResponseChoice::ShowAsDocument;
    if (facts.view_shows_service && facts.user_pressed) return ResponseChoice::ShowBeside;
  }
  return ResponseChoice::Show;
}

namespace {

std::string without_controls(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  }
  return out;
}

}  // namespace

bool titled_by_content(std::string_view disposition_filename, std::string_view uri) {
  return without_controls(disposition_filename).empty() && uri_scheme(uri) == "blob";
}

std::string document_title(std::string_view disposition_filename, std::string_view uri,
                           std::string_view written_title) {
  std::string named = without_controls(disposition_filename);
  if (!named.empty()) return named;
  if (titled_by_content(disposition_filename, uri)) {
    std::string written = without_controls(written_title);
    if (written.find_first_not_of(' ') != std::string::npos) return written;
    return std::string(texts::UNTITLED_DOCUMENT);
  }
  std::string_view path = uri.substr(0, uri.find_first_of("?#"));
  std::string_view segment = path.substr(path.rfind('/') + 1);
  std::string last = without_controls(percent_decoded(segment).value_or(std::string(segment)));
  if (!last.empty()) return last;
  return without_controls(uri);
}

}  // namespace page
