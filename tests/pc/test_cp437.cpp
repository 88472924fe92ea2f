// Code page 437 glyphs and their way back.
#include <gtest/gtest.h>

#include "pc/shapers/cp437.h"

namespace pc {
namespace {

TEST(Cp437, GlyphsOfTheBytes) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x18, U'\u2191'},
      {0x19, U'\u2193'}, {0x1B, U'\u2190'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xA8, U'\u00BF'}, {0xB0, U'\u2591'},
      {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'},
      {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'},
      {0xFA, U'\u00B7'}, {0xFB, U'\u221A'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << std::hex << int(c.byte);
}

TEST(Cp437, EveryByteButNulComesBack) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte) << std::hex << byte;
  }
}

TEST(Cp437, AllGlyphsAreDistinct) {
  for (int a = 1; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b)
      ASSERT_NE(Cp437ToUnicode(static_cast<uint8_t>(a)), Cp437ToUnicode(static_cast<uint8_t>(b)))
          << std::hex << a << " " << b;
}

TEST(Cp437, CharactersWithoutAGlyphBecomeQuestionMarks) {
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), '?');  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u00E3'), '?');  // a with tilde
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1) << "beta looks like the sharp s";
}

}  // namespace
}  // namespace pc
