/*
 * Prints a PDF by running a GTK print operation whose callbacks draw each page through the PDF
 * library. `print_pdf` parses the bytes, starts the dialog from the proposed settings and blocks
 * until it ends; meanwhile GTK calls `begin_print_cb` for the page count, then `draw_page_cb` for
 * the pages to print. Both callbacks use the library table unchecked, which holds because they are
 * connected only after `print_pdf` found it.
 */
#include "shell/documents/pdf_print.h"

#include <algorithm>

#include "glib/error_owner.h"
#include "shell/documents/pdf_library.h"

namespace shell {
namespace {

void begin_print_cb(GtkPrintOperation* operation, GtkPrintContext* /*context*/, gpointer data) {
  auto* document = static_cast<PopplerDocument*>(data);
  // GTK needs the page count before it can draw, and this signal is the last place to give it.
  gtk_print_operation_set_n_pages(operation, pdf_library()->document_get_n_pages(document));
}

void draw_page_cb(GtkPrintOperation* /*operation*/, GtkPrintContext* context, gint number,
                  gpointer data) {
  auto* document = static_cast<PopplerDocument*>(data);
  const PdfLibrary& pdf = *pdf_library();
  auto page = glib::adopt_object(pdf.document_get_page(document, number));
  if (!page) return;
  double width = 0;
  double height = 0;
  pdf.page_get_size(page.get(), &width, &height);
  cairo_t* cairo = gtk_print_context_get_cairo_context(context);
  if (width > 0 && height > 0) {
    // The smaller ratio keeps the proportions, and 1.0 stops small pages from growing: a page of
    // 800 by 1000 points on an area of 600 by 800 gives min(1, 0.75, 0.8) = 0.75 and is drawn 600
    // by 750.
    double scale = std::min({1.0, gtk_print_context_get_width(context) / width,
                             gtk_print_context_get_height(context) / height});
    cairo_scale(cairo, scale, scale);
  }
  pdf.page_render_for_printing(page.get(), cairo);
}

}  // namespace

bool pdf_printing_available() { return pdf_library() != nullptr; }

std::optional<PrintChoice> print_pdf(GtkWindow* parent, GBytes* pdf,
                                     const ProposedPrint& proposed) {
  const PdfLibrary* library = pdf_library();
  if (library == nullptr) return std::nullopt;
  glib::ErrorOwner error;
  auto document = glib::adopt_object(library->document_new_from_bytes(pdf, nullptr, error.out()));
  if (!document) return std::nullopt;

  auto operation = glib::adopt_object(gtk_print_operation_new());
  gtk_print_operation_set_print_settings(operation.get(), proposed.settings.get());
  gtk_print_operation_set_default_page_setup(operation.get(), proposed.page_setup.get());
  gtk_print_operation_set_embed_page_setup(operation.get(), TRUE);
  // PDF user space is in points.
  gtk_print_operation_set_unit(operation.get(), GTK_UNIT_POINTS);
  // The handlers borrow the document: it is declared before the operation, so it is released after
  // it.
  g_signal_connect(operation.get(), "begin-print", G_CALLBACK(begin_print_cb), document.get());
  g_signal_connect(operation.get(), "draw-page", G_CALLBACK(draw_page_cb), document.get());
  GtkPrintOperationResult result = gtk_print_operation_run(
      operation.get(), GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent, error.out());
  // A cancelled dialog and a failed print both end here, so neither yields a choice to keep.
  if (result != GTK_PRINT_OPERATION_RESULT_APPLY) return std::nullopt;
  GtkPageSetup* chosen_page = gtk_print_operation_get_default_page_setup(operation.get());
  // The settings getter only lends its object, so a reference is taken; the page setup is copied,
  // and the copy is adopted.
  return PrintChoice{glib::take_object(gtk_print_operation_get_print_settings(operation.get())),
                     glib::adopt_object(gtk_page_setup_copy(
                         chosen_page != nullptr ? chosen_page : proposed.page_setup.get()))};
}

}  // namespace shell
