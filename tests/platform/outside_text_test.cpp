// Names and system messages on their way to standard output or error: what
// a terminal prints stays, every control or broken byte becomes its glyph.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/outside_text.h"

namespace quorlin {
namespace {

// The glyph of each byte, as the screen shows it.
std::string Glyphs(std::string_view bytes) { return Cp437ToUtf8(bytes); }

TEST(OutsideText, ControlsAndBrokenBytesBecomeGlyphs) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"plain.pas", "plain.pas"},
      {"\x1b[2J\x1b[31mEVIL.pas", "\u2190[2J\u2190[31mEVIL.pas"},
      {"a\tb\nc\rd\x7f", "a" + Glyphs("\t") + "b" + Glyphs("\n") + "c" + Glyphs("\r") + "d" + Glyphs("\x7f")},
      {std::string("x\0y", 3), "x" + Glyphs(std::string(1, '\0')) + "y"},
      // Well-formed UTF-8 of printable characters stays as it is.
      {"citt\xC3\xA0.pas", "citt\xC3\xA0.pas"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
      // A C1 control (here CSI) is a control for a UTF-8 terminal too.
      {"\xC2\x9B" "2J", Glyphs("\xC2\x9B") + "2J"},
      // Latin-1, overlong, a surrogate, cut short, beyond U+10FFFF.
      {"citt\xE0.pas", "citt" + Glyphs("\xE0") + ".pas"},
      {"\xC0\xAF", Glyphs("\xC0\xAF")},
      {"\xE0\x80\xAF", Glyphs("\xE0\x80\xAF")},
      {"\xED\xA0\x80", Glyphs("\xED\xA0\x80")},
      {"ab\xE2\x82", "ab" + Glyphs("\xE2\x82")},
      {"\xE2\x82x", Glyphs("\xE2\x82") + "x"},
      {"\xF4\x90\x80\x80", Glyphs("\xF4\x90\x80\x80")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Out, OutsideTextToUtf8(c.In)) << c.In;
}

// A bidirectional control would let a name show as another ("evil\u202Egnp.pas"
// reads as ending in ".png"): each byte of it shows as its glyph, as a broken
// sequence does, and the characters around it stay.
TEST(OutsideText, BidirectionalControlsBecomeGlyphs) {
  const char* const controls[] = {
      "\xD8\x9C",                                                              // U+061C
      "\xE2\x80\x8E", "\xE2\x80\x8F",                                           // U+200E, U+200F
      "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",  // U+202A..U+202E
      "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9",           // U+2066..U+2069
  };
  for (const std::string control : controls)
    EXPECT_EQ("evil" + Glyphs(control) + "\xC3\xA0.pas", OutsideTextToUtf8("evil" + control + "\xC3\xA0.pas"))
        << Glyphs(control);
  // Their neighbours are characters to show: U+061B, U+200D, U+2010, U+202F, U+2070.
  for (const std::string kept : {"\xD8\x9B", "\xE2\x80\x8D", "\xE2\x80\x90", "\xE2\x80\xAF", "\xE2\x81\xB0"})
    EXPECT_EQ(kept, OutsideTextToUtf8(kept)) << Glyphs(kept);
}

// No input of one or two bytes lets a control through: no C0 byte, no DEL,
// no C1 character.
TEST(OutsideText, NoControlLeaves) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string in{static_cast<char>(a), static_cast<char>(b)};
      const std::string out = OutsideTextToUtf8(in);
      for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        ASSERT_TRUE(c >= 0x20 && c != 0x7F) << a << " " << b;
        if (c == 0xC2 && i + 1 < out.size()) {
          ASSERT_GE(static_cast<unsigned char>(out[i + 1]), 0xA0) << a << " " << b;
        }
      }
    }
}

}  // namespace
}  // namespace quorlin
