#pragma once

#include <string_view>

namespace page {

// What the engine tells us about a response before it is shown.
struct ResponseFacts {
  bool main_frame_main_resource = false;
  bool mime_type_supported = true;
  std::string_view content_disposition;  // the disposition type as sent ("attachment", "inline"),
                                         // empty when absent
  unsigned http_status = 0;              // 0 when not HTTP
  bool from_service = false;             // the response's address is on the service origin
};

enum class ResponseChoice {
  Show,           // the view shows it as usual
  Download,       // a download; the page stays as it is
  ShowThenRetry,  // shown as the server sent it, and loaded again by itself (a gateway error)
};

// Download: the top document cannot be shown or is sent as an attachment.
// ShowThenRetry: a 502, 503 or 504 top document of the service; this comes
// first, since a gateway's error body is never a file the user asked for.
ResponseChoice decide_response(const ResponseFacts& facts);

}  // namespace page
