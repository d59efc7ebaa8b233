/*
 * Checks the text screen and console on a headless platform: how colours combine into
 * TextAttribute, what startup, shutdown and mode changes leave in the adapter's state, and where
 * written bytes land. Fixture tests find the screen already started, while the test without a
 * mouse installs its own platform. The console tests place the cursor, write, and read characters
 * and attributes back by 1-based column and row.
 */
#include <gtest/gtest.h>

#include "support/ui_fixture.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace quorlin {
namespace {

struct AttributeCase {
  uint8_t Before;
  bool Foreground;   // else background
  uint8_t Colour;
  uint8_t After;
};

// The foreground sits in bits 0-3, the background in bits 4-6, and bit 7 brightens the background.
// Setting foreground 0x1F on 0x30 keeps 0x30, adds 0x0F from the low bits and 0x80 because a
// higher bit was set, which gives 0xBF.
TEST(TextAttributeRules, SetForegroundAndBackground) {
  const AttributeCase cases[] = {
      {0x30, true, 0x00, 0x30},    // black on cyan
      {0x30, true, 0x0F, 0x3F},
      {0x07, false, 0x03, 0x37},
      {0x00, false, 0x0F, 0x70},   // a request for 15 gives light grey
      {0x07, false, 0x0F, 0x77},
      {0xF0, true, 0x00, 0x70},    // a foreground clears the bright background
      {0xF0, true, 0x0F, 0x7F},
      {0x8F, false, 0x01, 0x9F},   // a background keeps it
      {0x30, true, 0x1F, 0xBF},    // colours with bits 4-7: (c and 0Fh) or 80h
      {0x30, true, 0x80, 0xB0},
      {0x4E, false, 0x02, 0x2E},
  };
  for (const AttributeCase& c : cases) {
    TextAttribute = c.Before;
    if (c.Foreground)
      SetForeground(c.Colour);
    else
      SetBackground(c.Colour);
    EXPECT_EQ(TextAttribute, c.After) << std::hex << "before " << int(c.Before) << (c.Foreground ? " fg " : " bg ")
                                      << int(c.Colour);
  }
}

using ScreenLifecycle = HeadlessUi;

TEST_F(ScreenLifecycle, StartupLoadsTheFontAndPreparesTheScreen) {
  EXPECT_TRUE(Screen.SessionActive);
  EXPECT_EQ(ScreenBuffer, Screen.TextMemory());
  EXPECT_EQ(Screen.Font, UiFont);
  EXPECT_FALSE(Screen.Blinking);
  EXPECT_EQ(Screen.Cursor.Start, 0x50);
  EXPECT_EQ(Screen.Cursor.End, 0x50);
  EXPECT_TRUE(MousePresent);
  EXPECT_EQ(Screen.SensitivityH, 256);
  EXPECT_EQ(Screen.SensitivityV, 256);
  EXPECT_EQ(Screen.SensitivityThreshold, 1);
  EXPECT_TRUE(Screen.PointerVisible);
  EXPECT_TRUE(MousePointerVisible());
}

// The text and the 0x1F attribute are written first so that a blank cell in 0x07 afterwards proves
// the mode was really set again.
TEST_F(ScreenLifecycle, ShutdownRestoresModeFontBlinkingAndCursorOnce) {
  TextAttribute = 0x1F;
  GotoXY(5, 5);
  WriteText("x");
  UiShutdown();
  EXPECT_EQ(Screen.Mode, ModeColour80);
  EXPECT_EQ(Screen.Font, nullptr);
  EXPECT_TRUE(Screen.Blinking);
  EXPECT_EQ(Screen.Cursor.Start, 11);
  EXPECT_EQ(Screen.Cursor.End, 12);
  EXPECT_FALSE(Screen.PointerVisible);
  EXPECT_EQ(Screen.Char(5, 5), ' ');   // mode 3 clears the screen
  EXPECT_EQ(Screen.Attr(5, 5), 0x07);
  EXPECT_EQ(Screen.SessionsEnded, 1);
  UiShutdown();   // the exit chain may call it again
  EXPECT_EQ(Screen.SessionsEnded, 1);
}

// Does without the fixture because the mouse must be absent before UiStartup runs. A sensitivity
// still at 0, against 256 with a mouse, shows that startup left the driver alone.
TEST(ScreenStartup, WithoutAMouseNoDriverCallFollowsTheReset) {
  HeadlessPlatform screen;
  screen.SetMousePresent(false);
  SetCurrentPlatform(&screen);
  UiStartup();
  EXPECT_FALSE(MousePresent);
  EXPECT_EQ(screen.SensitivityH, 0);
  EXPECT_FALSE(screen.PointerVisible);
  // Shutdown runs while the local platform is still installed; clearing the pointer afterwards
  // keeps later code from reaching a destroyed object.
  UiShutdown();
  SetCurrentPlatform(nullptr);
}

TEST_F(ScreenLifecycle, CursorShapes) {
  ShowTextCursor();
  EXPECT_EQ(Screen.Cursor.Start, 11);
  EXPECT_EQ(Screen.Cursor.End, 12);
  SetCursorShape(InsertCursor.Start, InsertCursor.End);
  EXPECT_EQ(Screen.Cursor.Start, 6);
  EXPECT_EQ(Screen.Cursor.End, 7);
  HideTextCursor();
  EXPECT_EQ(Screen.Cursor.Start, 0x50);
}

// The display's row count is capped at 50, so 60 gives 50 while 37 is taken as it is. The plain
// mode goes back to 25 rows although the display still reports 37.
TEST_F(ScreenLifecycle, TallModeUsesTheDisplayRowsUpToFifty) {
  Screen.SetDisplayRows(60);
  TextMode(ModeColour80 + ModeFont8x8);
  EXPECT_EQ(ScreenRows(), 50);
  EXPECT_EQ(Screen.Font, nullptr);   // the adapter's own font
  Screen.SetDisplayRows(37);
  TextMode(ModeColour80 + ModeFont8x8);
  EXPECT_EQ(ScreenRows(), 37);
  TextMode(ModeColour80);
  EXPECT_EQ(ScreenRows(), 25);
}

using Console = HeadlessUi;

TEST_F(Console, WritesAtTheCursorInTextAttribute) {
  TextAttribute = 0x24;
  GotoXY(10, 15);
  WriteText("ab");
  // Padded to three cells, the 7 lands in column 14 after two blanks, so the percent sign takes 15
  // and the cursor ends at 16.
  WriteNumber(7, 3);
  WriteText("%");
  const char expected[] = "ab  7%";
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Char(10 + i, 15), expected[i]);
    EXPECT_EQ(Attr(10 + i, 15), 0x24);
  }
  EXPECT_EQ(WhereX(), 16);
  EXPECT_EQ(Screen.CursorColumn, 16);
  EXPECT_EQ(Screen.CursorRow, 15);
}

TEST_F(Console, NumbersInDecimal) {
  struct {
    long Value;
    int Width;
    const char* Text;
  } cases[] = {{0, 3, "  0"}, {100, 3, "100"}, {1234, 3, "1234"}, {-5, 0, "-5"}, {65536, 0, "65536"}};
  for (const auto& c : cases) {
    GotoXY(1, 2);
    // Wipes the previous number; otherwise the tail of 1234 would be read as part of the shorter
    // -5.
    ClrEol();
    WriteNumber(c.Value, c.Width);
    std::string shown;
    // Leading blanks count as text up to Width; beyond it the first blank ends the number. For 0
    // in width 3 this collects two blanks and the digit.
    for (int i = 1; Char(i, 2) != ' ' || i <= c.Width; ++i) shown += static_cast<char>(Char(i, 2));
    EXPECT_EQ(shown, c.Text);
  }
}

TEST_F(Console, ClearToLineEndAndScreen) {
  TextAttribute = 0x07;
  GotoXY(1, 3);
  WriteText("abcdef");
  TextAttribute = 0x70;
  GotoXY(3, 3);
  ClrEol();
  EXPECT_EQ(Char(2, 3), 'b');
  EXPECT_EQ(Attr(2, 3), 0x07);
  EXPECT_EQ(Char(3, 3), ' ');
  EXPECT_EQ(Attr(80, 3), 0x70);
  EXPECT_EQ(WhereX(), 3);
  TextAttribute = 0x1F;
  ClrScr();
  EXPECT_EQ(Attr(1, 1), 0x1F);
  EXPECT_EQ(Attr(80, 25), 0x1F);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(Console, WrapsAtColumnEightyAndScrollsAtTheBottom) {
  TextAttribute = 0x07;
  GotoXY(79, 1);
  WriteText("xyz");
  EXPECT_EQ(Char(80, 1), 'y');
  EXPECT_EQ(Char(1, 2), 'z');
  GotoXY(1, 25);
  WriteText("last");
  WriteLine();
  EXPECT_EQ(Char(1, 24), 'l');   // scrolled up one row
  EXPECT_EQ(Char(1, 25), ' ');
  // The z that had wrapped to row 2 moves up with the rest of the screen.
  EXPECT_EQ(Char(1, 1), 'z');
  EXPECT_EQ(WhereY(), 25);
}

// The a and b go to columns 5 and 6, then CR puts c in column 1. LF keeps the column, so d lands
// at (2, 5), and BS steps back without erasing until E overwrites it. BEL adds the one tone and
// its 70 ms.
TEST_F(Console, ControlCodesMoveTheCursor) {
  GotoXY(5, 4);
  WriteText("ab\rc\nd\bE\a");
  EXPECT_EQ(Char(1, 4), 'c');
  EXPECT_EQ(Char(6, 4), 'b');
  EXPECT_EQ(Char(2, 5), 'E');   // d, then back over it
  ASSERT_EQ(Screen.Tones.size(), 1u);
  EXPECT_FALSE(Screen.Sounding);
  EXPECT_EQ(Screen.Clock, 70u);
}

// One bad coordinate rejects the whole call: GotoXY(81, 1) does not move to row 1 either.
TEST_F(Console, PositionsOffTheScreenAreIgnored) {
  GotoXY(4, 6);
  GotoXY(81, 1);
  GotoXY(1, 26);
  GotoXY(0, 3);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(Console, KeysAndTheLastKeyEvent) {
  Screen.PushKeys({0, 45}, 0x2D, true);   // Alt+X
  EXPECT_EQ(LastScanCode(), 0x2D);
  EXPECT_EQ(KeyboardFlags() & AltFlag, AltFlag);
  EXPECT_TRUE(KeyPressed());   // looking did not take it
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 45);
  EXPECT_FALSE(KeyPressed());
  // The extended key was two codes in the queue, so a third read finds the script empty and throws
  // instead of waiting.
  EXPECT_THROW(ReadKey(), ScriptExhausted);
}

}  // namespace
}  // namespace quorlin
