#include <gtest/gtest.h>

#include <string>

#include "support/ui_fixture.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace quorlin {
namespace {

using Widgets = HeadlessUi;

TEST_F(Widgets, PutCellSkipsCellsPastTheEdge) {
  TextAttribute = 0x4E;
  PutCell(80, 25, 'a');
  PutCell(81, 1, 'b');
  PutCell(1, 26, 'c');
  EXPECT_EQ(Char(80, 25), 'a');
  EXPECT_EQ(Attr(80, 25), 0x4E);
  EXPECT_EQ(Char(1, 2), ' ');   // 81 did not wrap onto the next row
}

TEST_F(Widgets, PutTextSwapsTheAttributeAtEachTilde) {
  struct Case {
    const char* Text;
    uint8_t Start;
    std::string Chars;
    std::vector<uint8_t> Attrs;
  } cases[] = {
      {"~a~b", 0x0F, "ab", {0xF0, 0x0F}},
      {"~~ab", 0x1E, "ab", {0x1E, 0x1E}},
      {"a~bc", 0x30, "abc", {0x30, 0x03, 0x03}},          // odd count
      {"\xD6~\xED", 0x30, "\xD6\xED", {0x30, 0x03}},      // a two-cell picture
      {"~\xD8~\xF3", 0x0F, "\xD8\xF3", {0xF0, 0x0F}},     // the control box
      {"x~", 0x9A, "x", {0x9A}},
  };
  for (const Case& c : cases) {
    TextAttribute = c.Start;
    PutText(5, 3, c.Text);
    EXPECT_EQ(TextAttribute, c.Start) << c.Text;
    for (size_t i = 0; i < c.Chars.size(); ++i) {
      EXPECT_EQ(Char(5 + static_cast<int>(i), 3), static_cast<uint8_t>(c.Chars[i])) << c.Text;
      EXPECT_EQ(Attr(5 + static_cast<int>(i), 3), c.Attrs[i]) << c.Text << " cell " << i;
    }
    EXPECT_EQ(Char(5 + static_cast<int>(c.Chars.size()), 3), ' ') << c.Text;
    PutRawText(5, 3, "     ");
  }
}

TEST_F(Widgets, PutRawTextShowsTheTilde) {
  TextAttribute = 0x70;
  PutRawText(2, 2, "A~1.PAS");
  EXPECT_EQ(Char(3, 2), '~');
  EXPECT_EQ(Attr(3, 2), 0x70);
  EXPECT_EQ(Attr(4, 2), 0x70);
  EXPECT_EQ(Char(8, 2), 'S');
}

TEST_F(Widgets, TextIsClippedAtTheRowsEnd) {
  TextAttribute = 0x07;
  PutText(78, 5, "abcdef");
  EXPECT_EQ(Char(80, 5), 'c');
  EXPECT_EQ(Char(1, 6), ' ');
}

TEST_F(Widgets, TextHidesThePointerWhileItDraws) {
  ASSERT_TRUE(MousePointerVisible());
  HideMouse();
  PutText(1, 1, "x");   // a hide inside a hide
  EXPECT_FALSE(MousePointerVisible());
  ShowMouse();
  EXPECT_TRUE(MousePointerVisible());
  EXPECT_TRUE(Screen.PointerVisible);
}

// Expected cells of a small window at (5, 3), 20 x 6, colour 3, on the
// screen colour 30h; the title "Ab" goes to columns 5 + (20 - 2) div 2 + 1, 2.
TEST_F(Widgets, DrawWindowCellsAndAttributes) {
  TextAttribute = 0x30;
  DrawWindow(true, 5, 3, 20, 6, Cyan, "Ab");
  EXPECT_EQ(TextAttribute, 0x30);
  // title bar
  EXPECT_EQ(Char(5, 3), 0xD8);
  EXPECT_EQ(Attr(5, 3), 0xF0);
  EXPECT_EQ(Char(6, 3), 0xF3);
  EXPECT_EQ(Attr(6, 3), 0x0F);
  for (int c = 7; c <= 24; ++c) EXPECT_EQ(Attr(c, 3), 0x1F) << c;
  EXPECT_EQ(Char(15, 3), 'A');
  EXPECT_EQ(Char(16, 3), 'b');
  EXPECT_EQ(Char(14, 3), ' ');
  // right shadow of the title bar: screen colour above, black below
  EXPECT_EQ(Char(25, 3), 0xDF);
  EXPECT_EQ(Attr(25, 3), 0x03);
  // body rows 4-8
  for (int r = 4; r <= 8; ++r) {
    EXPECT_EQ(Char(5, r), 0xBD) << r;
    EXPECT_EQ(Attr(5, r), 0x30) << r;
    EXPECT_EQ(Char(6, r), ' ');
    EXPECT_EQ(Attr(24, r), 0x30);
    EXPECT_EQ(Char(25, r), ' ');
    EXPECT_EQ(Attr(25, r), 0x00) << r;
  }
  // bottom row 9: the closing line, then the shadow to column x + W
  EXPECT_EQ(Char(5, 9), 0xD0);
  EXPECT_EQ(Attr(5, 9), 0x30);
  for (int c = 6; c <= 25; ++c) {
    EXPECT_EQ(Char(c, 9), 0xDF) << c;
    EXPECT_EQ(Attr(c, 9), 0x30) << c;
  }
  EXPECT_EQ(Char(26, 9), ' ');
  EXPECT_EQ(Char(26, 3), ' ');
  EXPECT_EQ(Char(5, 10), ' ');
}

TEST_F(Widgets, ShadowsTakeTheColourUnderTheWindow) {
  struct {
    uint8_t Under, RightShadow, BottomShadow;
  } cases[] = {{0x30, 0x03, 0x30}, {0x07, 0x00, 0x00}, {0x1F, 0x01, 0x10}, {0xB0, 0x0B, 0x30}};
  for (const auto& c : cases) {
    TextAttribute = c.Under;
    DrawWindow(false, 2, 2, 10, 3, LightGrey, "");
    EXPECT_EQ(Attr(12, 2), c.RightShadow) << std::hex << int(c.Under);
    EXPECT_EQ(Attr(8, 5), c.BottomShadow) << std::hex << int(c.Under);
    EXPECT_EQ(Attr(3, 3), 0x70);
    EXPECT_EQ(TextAttribute, c.Under);
  }
}

TEST_F(Widgets, EmptyTitleWithoutControlBoxLeavesTheBarBlank) {
  TextAttribute = 0x30;
  DrawWindow(false, 3, 7, 76, 18, Cyan, "");
  for (int c = 3; c <= 78; ++c) {
    EXPECT_EQ(Char(c, 7), ' ') << c;
    EXPECT_EQ(Attr(c, 7), 0x1F) << c;
  }
}

TEST_F(Widgets, FullScreenWindowLosesItsShadowAndBottomLine) {
  TextAttribute = 0x07;
  DrawWindow(true, 1, 1, 80, 25, Cyan, "Quorlin");
  EXPECT_EQ(Char(1, 1), 0xD8);
  EXPECT_EQ(Char(2, 1), 0xF3);
  const char* title = "Quorlin";
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Char(38 + i, 1), title[i]);   // 1 + (80 - 7) div 2 + i
  EXPECT_EQ(Attr(80, 1), 0x1F);
  for (int r = 2; r <= 25; ++r) {
    EXPECT_EQ(Char(1, r), 0xBD);
    EXPECT_EQ(Attr(80, r), 0x30) << r;   // no shadow column inside the screen
    EXPECT_EQ(Char(80, r), ' ');
  }
}

TEST_F(Widgets, TitleLongerThanTheWindowStaysOnTheScreen) {
  TextAttribute = 0x30;
  DrawWindow(false, 1, 2, 4, 2, Cyan, "abcdefgh");   // starts at 1 + (4 - 8) div 2 + 1 = column 0
  EXPECT_EQ(Char(1, 2), 'b');
  EXPECT_EQ(Char(7, 2), 'h');
  EXPECT_EQ(Char(80, 1), ' ');
}

TEST_F(Widgets, DrawButtonGeometry) {
  TextAttribute = 0x30;
  DrawButton(2, 4, 12, LightGrey, "File");
  EXPECT_EQ(TextAttribute, 0x30);
  EXPECT_EQ(Char(2, 4), ' ');
  EXPECT_EQ(Attr(2, 4), 0x07);   // untouched
  for (int c = 3; c <= 14; ++c) EXPECT_EQ(Attr(c, 4) & 0xF0, 0x70) << c;
  const char* label = "File";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Char(7 + i, 4), label[i]);
    EXPECT_EQ(Attr(7 + i, 4), 0x7F);
  }
  EXPECT_EQ(Attr(3, 4), 0x70);   // the face keeps the old foreground
  EXPECT_EQ(Char(15, 4), 0xDF);
  EXPECT_EQ(Attr(15, 4), 0x03);
  EXPECT_EQ(Char(3, 5), ' ');
  for (int c = 4; c <= 15; ++c) {
    EXPECT_EQ(Char(c, 5), 0xDF) << c;
    EXPECT_EQ(Attr(c, 5), 0x30) << c;
  }
  EXPECT_EQ(Char(16, 5), ' ');
}

TEST_F(Widgets, MenuButtonOfTheCurrentPageAndABrightScreen) {
  TextAttribute = 0xB0;   // bright background under the button
  DrawButton(16, 4, 12, Green, "Opzioni");
  EXPECT_EQ(Attr(17, 4), 0xA0);   // the face keeps bit 7: only the background changed
  EXPECT_EQ(Attr(20, 4), 0x2F);   // label: bright white on green, bit 7 cleared
  EXPECT_EQ(Attr(29, 4), 0x0B);
  EXPECT_EQ(Attr(20, 5), 0x30);
}

TEST_F(Widgets, DrawingRestoresThePointerOnlyWhenAMouseIsPresent) {
  EXPECT_TRUE(Screen.PointerVisible);
  DrawWindow(false, 2, 2, 10, 4, Cyan, "x");
  DrawButton(2, 10, 6, LightGrey, "y");
  EXPECT_TRUE(MousePointerVisible());
  MousePresent = false;
  HideMouse();   // DrawWindow must not show it again on its own
  DrawWindow(false, 2, 2, 10, 4, Cyan, "x");
  EXPECT_FALSE(MousePointerVisible());
  ShowMouse();
  MousePresent = true;
}

}  // namespace
}  // namespace quorlin
