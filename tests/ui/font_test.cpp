// The glyphs the interface draws, checked against the shapes the drawing
// relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "ui/screen.h"

namespace quorlin {
namespace {

const uint8_t* Glyph(int code) { return UiFont + code * 16; }

// A two-cell picture as 16 strings of 16 '#'/'.', with the second cell
// inverted back when it is drawn after the attribute swap.
std::array<std::string, 16> Picture(int left, int right, bool swapped) {
  std::array<std::string, 16> rows;
  for (int line = 0; line < 16; ++line) {
    const int r = swapped ? (~Glyph(right)[line] & 0xFF) : Glyph(right)[line];
    const int bits = Glyph(left)[line] << 8 | r;
    for (int px = 0; px < 16; ++px) rows[line] += (bits & (0x8000 >> px)) ? '#' : '.';
  }
  return rows;
}

bool Outlined(const std::array<std::string, 16>& p) {
  for (int i = 0; i < 16; ++i)
    if (p[0][i] != '#' || p[15][i] != '#' || p[i][0] != '#' || p[i][15] != '#') return false;
  return true;
}

std::string Row(int from, int to) {   // '#' from..to inside an outline
  std::string r(16, '.');
  r[0] = r[15] = '#';
  for (int i = from; i <= to; ++i) r[i] = '#';
  return r;
}

TEST(UiFont, EdgeShadowAndSolidGlyphs) {
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(Glyph(0xBD)[line], 0x80) << line;                       // left edge, every line
    EXPECT_EQ(Glyph(0xD0)[line], line == 0 ? 0xFF : 0x00) << line;    // top line only
    EXPECT_EQ(Glyph(0xDF)[line], line < 7 ? 0xFF : 0x00) << line;     // seven of sixteen
    EXPECT_EQ(Glyph(0xD9)[line], 0xFF) << line;
  }
}

TEST(UiFont, ControlBoxIsAnOutlinedSquareWithABar) {
  const auto p = Picture(0xD8, 0xF3, true);
  ASSERT_TRUE(Outlined(p));
  for (int line = 1; line < 15; ++line)
    EXPECT_EQ(p[line], line >= 6 && line <= 8 ? Row(3, 12) : Row(1, 0)) << line;
}

TEST(UiFont, ArrowsAreMirrorImages) {
  const auto left = Picture(0xDE, 0xF3, true), right = Picture(0xD8, 0xF2, true);
  const auto up = Picture(0xD3, 0xEA, true), down = Picture(0xD7, 0xEF, true);
  EXPECT_TRUE(Outlined(left) && Outlined(right) && Outlined(up) && Outlined(down));
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(std::string(left[line].rbegin(), left[line].rend()), right[line]) << line;
    EXPECT_EQ(up[line], down[15 - line]) << line;
  }
  // the left arrow: tip at pixel 3 on line 7, head on lines 3-11, shaft on 6-8 up to pixel 12
  EXPECT_EQ(left[7], Row(3, 12));
  EXPECT_EQ(left[3].find('#', 1), 7u);
  EXPECT_EQ(left[11].find('#', 1), 7u);
  EXPECT_EQ(left[2], Row(1, 0));
  EXPECT_EQ(left[12], Row(1, 0));
  for (int line : {6, 8}) EXPECT_EQ(left[line].substr(8, 5), "#####");
}

TEST(UiFont, UpArrowAndBrowseTriangle) {
  const auto up = Picture(0xD3, 0xEA, true);
  for (int line = 2; line <= 7; ++line) {   // 1, 3, ... 11 pixels wide
    const int half = line - 2;
    EXPECT_EQ(up[line], Row(7 - half, 7 + half)) << line;
  }
  for (int line = 8; line <= 12; ++line) EXPECT_EQ(up[line], Row(6, 8)) << line;
  EXPECT_EQ(up[13], Row(1, 0));
  const auto browse = Picture(0xD6, 0xED, true);
  ASSERT_TRUE(Outlined(browse));
  for (int line = 5; line <= 10; ++line) {   // 11 pixels on line 5 down to 1 on line 10
    const int half = 10 - line;
    EXPECT_EQ(browse[line], Row(7 - half, 7 + half)) << line;
  }
  EXPECT_EQ(browse[4], Row(1, 0));
  EXPECT_EQ(browse[11], Row(1, 0));
}

TEST(UiFont, CheckBoxesAndRadioButtons) {
  const auto ticked = Picture(0xD2, 0xB9, false), clear = Picture(0xCD, 0xFD, false);
  // 14 x 14 box, outline doubled on the right and at the bottom
  for (const auto* p : {&ticked, &clear}) {
    EXPECT_EQ((*p)[1], ".##############.");
    EXPECT_EQ((*p)[13], ".##############.");
    EXPECT_EQ((*p)[14], ".##############.");
    EXPECT_EQ((*p)[0], std::string(16, '.'));
    for (int line = 2; line <= 12; ++line) EXPECT_EQ((*p)[line].substr(12, 4), ".##.") << line;
  }
  int tick = 0;
  for (int line = 2; line <= 12; ++line) {
    EXPECT_EQ(clear[line], ".#...........##.");
    tick += static_cast<int>(std::count(ticked[line].begin() + 2, ticked[line].begin() + 13, '#'));
  }
  EXPECT_GT(tick, 8);

  const auto selected = Picture(0xDD, 0xF7, false), empty = Picture(0xD1, 0xF5, false);
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(selected[line].find('#') == std::string::npos, line == 15) << line;
    // the ring is shared; the disc, 7 pixels across, is only in the selected one
    if (line < 4 || line > 10) {
      EXPECT_EQ(selected[line], empty[line]) << line;
    }
  }
  EXPECT_EQ(selected[7].substr(4, 7), "#######");
  EXPECT_EQ(empty[7].substr(1, 13), ".............");
  EXPECT_EQ(selected[7][0], '#');
  EXPECT_EQ(selected[7][14], '#');   // 15 pixels across
}

TEST(UiFont, IconsShareTheirLeftHalf) {
  // FileIcon and FolderIcon both start with C6h; the pictures differ on the right
  const auto file = Picture(0xC6, 0xE2, false), folder = Picture(0xC6, 0xE0, false);
  EXPECT_NE(file, folder);
  EXPECT_NE(Picture(0xCA, 0xE4, false), file);
  // the drive: a three-cell box doubled at the bottom and right, a slot across its middle
  std::array<std::string, 16> drive;
  for (int line = 0; line < 16; ++line)
    for (int code : {0xCB, 0xCC, 0xE5})
      for (int px = 0; px < 8; ++px) drive[line] += (Glyph(code)[line] & (0x80 >> px)) ? '#' : '.';
  EXPECT_EQ(drive[3], ".######################.");
  EXPECT_EQ(drive[11], drive[3]);
  EXPECT_EQ(drive[12], drive[3]);
  EXPECT_EQ(drive[6].substr(20, 4), ".##.");
  EXPECT_GT(std::count(drive[7].begin(), drive[7].end(), '#'), 10);
}

TEST(UiFont, OtherCodesKeepTheirUsualShapes) {
  // blanks where the PC has them, distinct letters and digits
  for (int code : {0x00, 0x20, 0xFF})
    for (int line = 0; line < 16; ++line) EXPECT_EQ(Glyph(code)[line], 0) << code;
  for (int a = 0x21; a < 0x7F; ++a)
    for (int b = a + 1; b < 0x7F; ++b)
      ASSERT_NE(std::string(reinterpret_cast<const char*>(Glyph(a)), 16),
                std::string(reinterpret_cast<const char*>(Glyph(b)), 16))
          << a << " " << b;
  EXPECT_EQ(Glyph(0xDB)[0], 0xFF);   // the full block stays solid
  EXPECT_EQ(Glyph(0xB0)[0] != 0 || Glyph(0xB0)[1] != 0, true);
}

}  // namespace
}  // namespace quorlin
