/*
 * Checks the pure helpers that prepare printing to a file: a document title becomes a usable file
 * name, a folder is picked for it, and the chosen sheet is turned into the form handed to the
 * engine. None of the tests touches the disk or a printer.
 */
#include "page/print_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintFileBasename, Table) {
  // The first "ñ" takes two bytes in UTF-8, bytes 150 and 151, so a plain cut at 150 would split
  // it. The whole letter has to go, leaving the 149 plain ones.
  const std::string long_title = std::string(149, 'a') + "ñandú";
  const struct {
    std::string title;
    std::string expected;
  } cases[] = {
      {"Presupuesto 42 · Vidrana", "Presupuesto 42 · Vidrana"},
      {"Factura 12/2024", "Factura 12-2024"},
      {"../../.ssh/authorized_keys", "-..-.ssh-authorized_keys"},
      {"..", "documento"},
      {".oculto", "oculto"},
      {"C:\\ruta*rara?<>|\"", "C--ruta-rara-----"},
      {"  dos\t\n  líneas  ", "dos líneas"},
      {"fin con puntos...", "fin con puntos"},
      {"", "documento"},
      {" \x01 ", "documento"},
      // Cut at 150 bytes, never inside a character.
      {long_title, std::string(149, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::print_file_basename(c.title), c.expected) << c.title;
  }
}

// Only an absolute documents folder is taken. A relative or empty one counts as absent, and
// without a home folder either there is no answer.
TEST(PrintDirectory, DocumentsElseHome) {
  EXPECT_EQ(page::print_directory("/home/ana/Documentos", "/home/ana"), "/home/ana/Documentos");
  EXPECT_EQ(page::print_directory(std::nullopt, "/home/ana"), "/home/ana");
  EXPECT_EQ(page::print_directory("relativa", "/home/ana"), "/home/ana");
  EXPECT_EQ(page::print_directory("", std::nullopt), std::nullopt);
}

TEST(SheetForEngine, LandscapeBecomesAnUprightSheetOfItsShape) {
  using page::Sheet;
  using page::SheetOrientation;
  // Both landscape forms swap width and height and come out as Portrait, so 210 by 297 becomes 297
  // by 210. The two portrait forms pass through unchanged, the reversed one keeping its
  // orientation.
  const struct {
    Sheet chosen;
    Sheet expected;
  } cases[] = {
      {{210, 297, SheetOrientation::Portrait}, {210, 297, SheetOrientation::Portrait}},
      {{210, 297, SheetOrientation::ReversePortrait},
       {210, 297, SheetOrientation::ReversePortrait}},
      {{210, 297, SheetOrientation::Landscape}, {297, 210, SheetOrientation::Portrait}},
      {{215.9, 279.4, SheetOrientation::ReverseLandscape},
       {279.4, 215.9, SheetOrientation::Portrait}},
  };
  for (const auto& c : cases) EXPECT_EQ(page::sheet_for_engine(c.chosen), c.expected);
}

}  // namespace
