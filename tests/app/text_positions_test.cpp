// Positions as a client counts them, both ways, over every kind of line end
// and character: ASCII, two and three bytes of UTF-8, a character outside
// the basic plane (two UTF-16 units), and bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "app/text_positions.h"

namespace quorlin {
namespace {

TEST(ClientText, KeepsUtf8AndGivesOtherBytesTheirGlyphs) {
  const struct {
    std::string Bytes, Text;
  } cases[] = {
      {"begin end.\r\n", "begin end.\r\n"},
      {"'citt\xC3\xA0' \xF0\x9F\x98\x80", "'citt\xC3\xA0' \xF0\x9F\x98\x80"},
      {"'citt\x85'", "'citt\xC3\xA0'"},              // CP437 0x85 is à
      {"\xC3(", "\xE2\x94\x9C("},                    // a cut sequence: 0xC3 alone is its glyph
      {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},  // a surrogate is no character: three glyphs
      {"\t\x0C\x1A", "\t\x0C\x1A"},                  // ASCII controls stay
  };
  for (const auto& c : cases) EXPECT_EQ(ClientText(c.Bytes), c.Text) << c.Bytes;
}

TEST(TextPositions, OffsetsAndPositionsAgree) {
  // "é" two bytes, "€" three, "😀" four (two UTF-16 units); a lone CR, CR LF and LF end lines.
  const std::string text =
      "a\xC3\xA9"
      "b\r\n\xE2\x82\xAC"
      "c\rx\xF0\x9F\x98\x80y\nlast";
  const struct {
    int64_t Offset;
    TextPosition Utf16, Utf8;
  } cases[] = {
      {0, {0, 0}, {0, 0}},  {1, {0, 1}, {0, 1}},  {3, {0, 2}, {0, 3}},  {4, {0, 3}, {0, 4}},
      {6, {1, 0}, {1, 0}},  {9, {1, 1}, {1, 3}},  {11, {2, 0}, {2, 0}}, {12, {2, 1}, {2, 1}},
      {16, {2, 3}, {2, 5}}, {18, {3, 0}, {3, 0}}, {22, {3, 4}, {3, 4}},
  };
  const TextPositions utf16(text, PositionEncoding::Utf16), utf8(text, PositionEncoding::Utf8);
  for (const auto& c : cases) {
    EXPECT_EQ(utf16.Position(c.Offset), c.Utf16) << c.Offset;
    EXPECT_EQ(utf8.Position(c.Offset), c.Utf8) << c.Offset;
    EXPECT_EQ(utf16.Offset(c.Utf16), c.Offset) << c.Offset;
    EXPECT_EQ(utf8.Offset(c.Utf8), c.Offset) << c.Offset;
  }
}

TEST(TextPositions, PositionsOutsideTheTextAreClamped) {
  const std::string text = "ab\r\nc\xF0\x9F\x98\x80";
  const TextPositions utf16(text, PositionEncoding::Utf16);
  const struct {
    TextPosition Asked;
    int64_t Offset;
  } cases[] = {
      {{0, 9}, 2},  // past the line's end: before its CR LF
      {{1, 2}, 5},  // between the two units of one character: its start
      {{1, 3}, 9},  // after it: the end
      {{7, 0}, 9},  // a line past the last
      {{-1, 4}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16.Offset(c.Asked), c.Offset) << c.Asked.Line << ":" << c.Asked.Character;
  // An offset between CR and LF is the end of its line; one past the text its end.
  EXPECT_EQ(utf16.Position(3), (TextPosition{0, 2}));
  EXPECT_EQ(utf16.Position(99), (TextPosition{1, 3}));
}

TEST(TextPositions, EmptyTextAndTextEndingInALineEnd) {
  const TextPositions empty("", PositionEncoding::Utf16);
  EXPECT_EQ(empty.Position(0), (TextPosition{0, 0}));
  EXPECT_EQ(empty.Offset({3, 3}), 0);
  const TextPositions ended("x\n", PositionEncoding::Utf16);
  EXPECT_EQ(ended.Position(2), (TextPosition{1, 0}));
  EXPECT_EQ(ended.Offset({1, 0}), 2);
}

}  // namespace
}  // namespace quorlin
