#pragma once

// Inside the shell only: the print settings a print dialog starts from and
// the ones kept for the next print.

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "glib/object_owner.h"

namespace shell {

// What the dialog opens with: the printer, paper and orientation last kept
// in `data_directory` (none when nothing is kept), and "Print to File"
// proposing the documents folder and a name from `title`.
struct ProposedPrint {
  glib::ObjectOwner<GtkPrintSettings> settings;
  glib::ObjectOwner<GtkPageSetup> page_setup;
};
ProposedPrint propose_print(const std::optional<std::string>& data_directory, const char* title);

// What the user chose in a print dialog.
struct PrintChoice {
  glib::ObjectOwner<GtkPrintSettings> settings;
  glib::ObjectOwner<GtkPageSetup> page_setup;
};

// Keeps only the printer, paper and orientation: not the file last printed
// to, nor copies, page ranges and the like, which belong to one print.
void keep_print_choice(const std::optional<std::string>& data_directory, GtkPrintSettings* used,
                       GtkPageSetup* page_setup);

}  // namespace shell
