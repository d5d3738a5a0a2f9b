/*
 * Checks that percent escapes are decoded to raw bytes and that one malformed escape makes the
 * whole result empty.
 */
#include "page/percent_decoding.h"

#include <gtest/gtest.h>

namespace page {
namespace {

TEST(PercentDecoded, EscapesOfEitherCaseBecomeTheirBytes) {
  struct Case {
    std::string_view encoded;
    std::string decoded;
  };
  // The "%00" row builds its string from a count and a character, because a plain literal would
  // end at the zero byte and compare as empty.
  for (const Case& c : {
           Case{"presupuesto%2042.pdf", "presupuesto 42.pdf"},
           Case{"%C3%B1and%c3%BA",
                "\xC3\xB1"
                "and\xC3\xBA"},
           Case{"100%25", "100%"},
           Case{"%00", std::string(1, '\0')},
           Case{"plain", "plain"},
           Case{"", ""},
       }) {
    EXPECT_EQ(percent_decoded(c.encoded), c.decoded) << c.encoded;
  }
}

TEST(PercentDecoded, AnEscapeWithoutTwoHexDigitsIsNoAddress) {
  // In "%%41" the first percent sign is followed by "%4", so the valid escape after it does not
  // save the input.
  for (std::string_view broken : {"%", "a%4", "%G1", "%%41", "50% off"}) {
    EXPECT_EQ(percent_decoded(broken), std::nullopt) << broken;
  }
}

}  // namespace
}  // namespace page
