#pragma once

// Inside the shell only: a PDF printed from its own bytes.

#include <gtk/gtk.h>

#include <optional>

#include "shell/documents/print_settings.h"

namespace shell {

// GTK's print dialog for the PDF in `pdf`, starting from `proposed`; its
// pages drawn as they are, text and vectors kept, each shrunk to the
// printable area where it is larger, with the dialog's page ranges and
// copies. Modal: returns once the dialog is answered and the pages are sent,
// with the user's choice, or empty when the user did not print, the bytes
// are no PDF or the PDF library is missing (`pdf_printing_available` says so
// beforehand).
std::optional<PrintChoice> print_pdf(GtkWindow* parent, GBytes* pdf, const ProposedPrint& proposed);

// Whether `print_pdf` can print, loading the PDF library the first time.
bool pdf_printing_available();

}  // namespace shell
