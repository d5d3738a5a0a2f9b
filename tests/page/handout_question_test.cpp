/*
 * Checks the texts shown before a link is handed to another application. shown_address makes an
 * address fit to display by spelling out hidden characters and cutting the middle of long ones,
 * and handout_question and no_application_notice put its result into their detail text.
 */
#include "page/handout_question.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "ñ" is C3
// B1, and only C3 is counted, so it gives 1 where size() gives 2.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(ShownAddress, ShortAddressesAreShownWhole) {
  EXPECT_EQ(page::shown_address("mailto:ventas@example.org"), "mailto:ventas@example.org");
  std::string exact(80, 'x');
  EXPECT_EQ(page::shown_address(exact), exact);
}

TEST(ShownAddress, LongAddressesKeepTheirStartAndEnd) {
  std::string uri = "zoommtg://zoom.example/join?confno=123&pwd=";
  while (uri.size() < 300) uri += "abcdefghij";
  uri += "&fin=ÚLTIMO";
  std::string shown = page::shown_address(uri);
  EXPECT_EQ(characters(shown), page::MAX_SHOWN_ADDRESS) << shown;
  EXPECT_TRUE(shown.starts_with("zoommtg://zoom.example/join?confno=123")) << shown;
  EXPECT_TRUE(shown.ends_with("&fin=ÚLTIMO")) << shown;
  EXPECT_NE(shown.find("…"), std::string::npos);
}

TEST(ShownAddress, CutsOnlyBetweenCharacters) {
  std::string uri = "tel:";
  for (int i = 0; i < 100; ++i) uri += "ñ";
  std::string shown = page::shown_address(uri);
  EXPECT_EQ(characters(shown), page::MAX_SHOWN_ADDRESS);
  // Whole characters only: every "ñ" is two bytes, so what is left of them is even.
  std::size_t n = 0;
  for (std::size_t at = shown.find("ñ"); at != std::string::npos; at = shown.find("ñ", at + 2)) ++n;
  // "tel:…" takes 7 bytes, as the ellipsis alone is three. Half a character left at either side of
  // the cut would make the size differ from this sum.
  EXPECT_EQ(shown.size(), std::string("tel:…").size() + 2 * n);
}

TEST(ShownAddress, HiddenAndReorderingCharactersAreSpelledOut) {
  EXPECT_EQ(page::shown_address("sms:1\n2\x7f"), "sms:1%0A2%7F");
  // Right-to-left override and an invalid byte.
  EXPECT_EQ(page::shown_address("x:\u202Efdp.exe\xff"), "x:%E2%80%AEfdp.exe%FF");
}

TEST(HandoutQuestion, NamesTheSchemeTheApplicationAndTheAddress) {
  page::HandoutQuestion question =
      page::handout_question("ZoomMtg://join?id=1\n", "Cliente de reuniones");
  // The title shows the scheme in lower case, while the detail keeps the address as the page wrote
  // it, apart from the newline spelled out as %0A.
  EXPECT_EQ(question.title, "¿Abrir el enlace «zoommtg:» con Cliente de reuniones?");
  EXPECT_EQ(question.detail,
            "La página quiere abrir un enlace en otra aplicación.\n\nZoomMtg://join?id=1%0A");

  page::HandoutQuestion notice = page::no_application_notice("whatsapp://send?text=hola");
  EXPECT_EQ(notice.title, "No hay ninguna aplicación para abrir enlaces «whatsapp:»");
  EXPECT_EQ(notice.detail, "whatsapp://send?text=hola");
}

}  // namespace
