/*
 * Opens the PDF library at run time and fills a table of function pointers that the printing and
 * title code call through. Loading is all or nothing: a caller that gets a non-null table may call
 * every entry without checking it.
 */
#include "shell/documents/pdf_library.h"

#include <gmodule.h>

#include <optional>

namespace shell {
namespace {

// Debian's package of the library's GLib interface (libpoppler-glib8).
constexpr const char* PDF_LIBRARY_SONAME = "libpoppler-glib.so.8";

// `Function` is deduced from the table's field, so the cast takes its signature from the library's
// own header.
template <typename Function>
bool find(GModule* module, const char* name, Function& function) {
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, name, &symbol) || symbol == nullptr) return false;
  function = reinterpret_cast<Function>(symbol);
  return true;
}

std::optional<PdfLibrary> load() {
  GModule* module = g_module_open(PDF_LIBRARY_SONAME, G_MODULE_BIND_LAZY);
  if (module == nullptr) {
    g_warning("PDF library %s not loaded: %s", PDF_LIBRARY_SONAME, g_module_error());
    return std::nullopt;
  }
  PdfLibrary library{};
  // The chain stops at the first function not found, and the module is closed while none of its
  // types are in use.
  if (!find(module, "poppler_document_new_from_bytes", library.document_new_from_bytes) ||
      !find(module, "poppler_document_get_n_pages", library.document_get_n_pages) ||
      !find(module, "poppler_document_get_page", library.document_get_page) ||
      !find(module, "poppler_document_get_title", library.document_get_title) ||
      !find(module, "poppler_page_get_size", library.page_get_size) ||
      !find(module, "poppler_page_render_for_printing", library.page_render_for_printing)) {
    g_warning("PDF library %s lacks a function: %s", PDF_LIBRARY_SONAME, g_module_error());
    g_module_close(module);
    return std::nullopt;
  }
  // Its types stay registered with GObject: it can never be unloaded.
  g_module_make_resident(module);
  return library;
}

}  // namespace

const PdfLibrary* pdf_library() {
  // The static keeps a failed load too, as an empty optional, so the warning appears once and the
  // file is not looked for again.
  static const std::optional<PdfLibrary> library = load();
  return library ? &*library : nullptr;
}

}  // namespace shell
