#pragma once

// Inside the shell only: the PDF library, loaded the first time a document
// needs it. Only printing a PDF from its bytes and reading a document's
// written title use it, and most runs do neither: linked, its code and the
// libraries it needs would be mapped and relocated at every start.

// Its types and declarations only: the program does not link it.
#include <poppler.h>

namespace shell {

struct PdfLibrary {
  decltype(&poppler_document_new_from_bytes) document_new_from_bytes;
  decltype(&poppler_document_get_n_pages) document_get_n_pages;
  decltype(&poppler_document_get_page) document_get_page;
  decltype(&poppler_document_get_title) document_get_title;
  decltype(&poppler_page_get_size) page_get_size;
  decltype(&poppler_page_render_for_printing) page_render_for_printing;
};

// Loaded on the first call and kept for the run; null when it cannot be
// loaded or lacks a function, which is asked once: PDFs then print through
// the engine and have no written title. Main thread only.
const PdfLibrary* pdf_library();

}  // namespace shell
