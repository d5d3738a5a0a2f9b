/*
 * Builds the settings a print dialog opens with and saves the lasting part of the user's answer in
 * a key file. `propose_print` reads that file, carries its paper and orientation over to a page
 * setup and adds an output file for printing to PDF. `keep_print_choice` writes the file that the
 * next proposal reads. Without a data directory nothing is read or written, and the proposal
 * starts from empty settings.
 */
#include "shell/documents/print_settings.h"

#include <memory>
#include <string_view>

#include "glib/error_owner.h"
#include "glib/free_with.h"
#include "glib/string_owner.h"
#include "page/print_file.h"

namespace shell {
namespace {

// GTK's own key-file form of print settings, in the data directory.
constexpr const char* PRINT_SETTINGS_FILE_NAME = "print-settings";

inline void free_key_file(GKeyFile* file) { g_key_file_unref(file); }
using KeyFileOwner = std::unique_ptr<GKeyFile, glib::FreeWith<GKeyFile, free_key_file>>;

std::optional<std::string> print_settings_file(const std::optional<std::string>& data_directory) {
  if (!data_directory) return std::nullopt;
  return *data_directory + "/" + PRINT_SETTINGS_FILE_NAME;
}

// What the user chose last; empty settings when nothing was kept or the file
// cannot be read.
glib::ObjectOwner<GtkPrintSettings> kept_settings(
    const std::optional<std::string>& data_directory) {
  // A missing file is the normal case on a first print, so the error is dropped and empty settings
  // take over.
  if (std::optional<std::string> path = print_settings_file(data_directory)) {
    glib::ErrorOwner error;
    GtkPrintSettings* kept = gtk_print_settings_new_from_file(path->c_str(), error.out());
    if (kept != nullptr) return glib::adopt_object(kept);
  }
  return glib::adopt_object(gtk_print_settings_new());
}

}  // namespace

ProposedPrint propose_print(const std::optional<std::string>& data_directory, const char* title) {
  ProposedPrint proposed{kept_settings(data_directory), glib::adopt_object(gtk_page_setup_new())};
  GtkPrintSettings* settings = proposed.settings.get();
  // The getter returns a copy that must be freed here, or null when no paper was kept; the page
  // setup then stays on GTK's default paper.
  if (GtkPaperSize* paper = gtk_print_settings_get_paper_size(settings)) {
    gtk_page_setup_set_paper_size(proposed.page_setup.get(), paper);
    gtk_paper_size_free(paper);
  }
  // Settings without an orientation read as portrait, so this needs no check.
  gtk_page_setup_set_orientation(proposed.page_setup.get(),
                                 gtk_print_settings_get_orientation(settings));

  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  std::optional<std::string> directory = page::print_directory(
      documents != nullptr ? std::optional<std::string_view>(documents) : std::nullopt,
      g_get_home_dir());
  // Without a directory, or when the path has no URI form, the output keys stay unset and the rest
  // of the proposal still stands.
  if (directory) {
    std::string name = page::print_file_basename(title != nullptr ? title : "") + ".pdf";
    glib::StringOwner path(g_build_filename(directory->c_str(), name.c_str(), nullptr));
    // GTK stores the output target as a URI, so the path is escaped here; the conversion fails for
    // a path that is not absolute.
    glib::StringOwner uri(g_filename_to_uri(path.get(), nullptr, nullptr));
    if (uri) {
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    }
  }
  return proposed;
}

void keep_print_choice(const std::optional<std::string>& data_directory, GtkPrintSettings* used,
                       GtkPageSetup* page_setup) {
  std::optional<std::string> path = print_settings_file(data_directory);
  if (!path) return;
  // Starting from empty settings means a key is kept only if it is copied below; a copy of `used`
  // would bring the output file and page ranges along.
  auto kept = glib::adopt_object(gtk_print_settings_new());
  if (gtk_print_settings_get_printer(used) != nullptr) {
    gtk_print_settings_set_printer(kept.get(), gtk_print_settings_get_printer(used));
  }
  // Paper and orientation come from the page setup, not from `used`, and are stored as settings
  // because that is where `propose_print` looks for them.
  gtk_print_settings_set_paper_size(kept.get(), gtk_page_setup_get_paper_size(page_setup));
  gtk_print_settings_set_orientation(kept.get(), gtk_page_setup_get_orientation(page_setup));
  KeyFileOwner file(g_key_file_new());
  // The null group name selects GTK's default group, the one `gtk_print_settings_new_from_file`
  // reads back.
  gtk_print_settings_to_key_file(kept.get(), file.get(), nullptr);
  glib::ErrorOwner error;
  // Written whole or not at all; a choice that cannot be kept still printed.
  (void)g_key_file_save_to_file(file.get(), path->c_str(), error.out());
}

}  // namespace shell
