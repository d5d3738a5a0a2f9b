#pragma once

#include <string>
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
  std::string_view mime_type;            // as the response gives it
  bool view_shows_service = false;       // the view's committed page is on the service origin
  bool document_view = false;            // the view is a document window of ours
  bool opened_empty = false;             // a window the page opened, with nothing shown yet
  bool user_pressed = false;             // the asking frame holds a fresh press of the user's
  // The navigation it answers would move the whole window to another site
  // without the service or the user asking (moves_top_unasked).
  bool moves_top_unasked = false;
};

enum class ResponseChoice {
  Show,            // the view shows it as usual
  Download,        // a download; the page stays as it is
  ShowThenRetry,   // shown as the server sent it, and loaded again by itself (a gateway error)
  ShowBeside,      // a document for the engine's viewer: in a window of its own, the page kept
  ShowAsDocument,  // the same, in the window it reaches, which becomes a document window
  Refuse,          // nothing is shown; the page stays as it was
};

// Refuse: a top document another site's frame asked for without a press of
// its own; this comes first, since nothing of it is the user's.
// Download: the top document cannot be shown or is sent as an attachment.
// ShowThenRetry: a 502, 503 or 504 top document of the service; this comes
// first, since a gateway's error body is never a file the user asked for.
// ShowBeside: a PDF (not an attachment) reaching a view that shows the
// service after a press of the user's, so that the page that linked to it
// stays as it was; without one it shows in place, as no window opens but on
// the user's click. ShowAsDocument:
// a PDF reaching a document window or a window the page opened for it.
ResponseChoice decide_response(const ResponseFacts& facts);

// A document window's title: the file name the server gave, else the last
// segment of the address's path, percent-decoded; the address itself when
// both are empty. A document the page made (a blob: address, whose last
// segment is a random name) is titled by the title written in it, else as
// untitled. Control characters are dropped.
std::string document_title(std::string_view disposition_filename, std::string_view uri,
                           std::string_view written_title = {});

// True when only the document's own bytes can name it: a blob: address and
// no file name from the server.
bool titled_by_content(std::string_view disposition_filename, std::string_view uri);

}  // namespace page
