#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace page {

// The name "Print to File" proposes, from the page's title and without the
// extension (the dialog adds the one of the format chosen): characters that a
// file system refuses or a file name must not start with become readable
// ones, runs of spaces one space, at most 150 bytes cut at a character
// boundary; "documento" when nothing is left.
std::string print_file_basename(std::string_view title);

// Where "Print to File" proposes to write: the XDG documents directory when
// it is configured, else the home directory.
std::optional<std::string> print_directory(std::optional<std::string_view> xdg_documents,
                                           std::optional<std::string_view> home);

// A sheet of paper as the print dialog gives it: the paper's own (upright)
// width and height in millimetres, and how the page lies on it.
enum class SheetOrientation { Portrait, Landscape, ReversePortrait, ReverseLandscape };
struct Sheet {
  double width_mm = 0;
  double height_mm = 0;
  SheetOrientation orientation = SheetOrientation::Portrait;
  bool operator==(const Sheet&) const = default;
};

// The sheet the web engine is asked to print on. The engine turns a landscape
// page off the paper and prints it blank; an upright sheet of the landscape
// shape prints the same page. Reverse landscape comes out as landscape.
Sheet sheet_for_engine(Sheet chosen);

}  // namespace page
