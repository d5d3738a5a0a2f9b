#pragma once

#include <string_view>

namespace page {

// What a print prints.
enum class PrintSubject {
  Document,  // the PDF the engine's viewer shows, printed from its own bytes
  Page,      // the page as the engine lays it out for paper
};

// From the MIME type of the view's main resource, as the response gave it
// (parameters and letter case as sent). The viewer's own page is HTML drawn
// over the PDF: printing that would give its toolbar and a blank sheet.
PrintSubject print_subject(std::string_view main_resource_mime_type);

}  // namespace page
