/*
 * Renders text screens held in memory and checks the exact bytes that would go to the terminal.
 * The writer remembers what it sent last, so several tests render once to set a base and then look
 * at the second output, which holds only the changes. Frame supplies the cells and the screen
 * state, and Render returns the bytes of a single pass. Other tests check the lookups beneath
 * this: colour numbers, attributes, and glyphs in both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/glyph_map.h"
#include "platform/terminal_output.h"

namespace quorlin {
namespace {

// F refers to this object's own Cells array, so a copied Frame would still show the cells of the
// one it was copied from.
class Frame {
 public:
  Frame() {
    // A cell is two bytes, the character and then its attribute, hence the step of 2.
    for (int i = 0; i < TextMemorySize; i += 2) {
      Cells[i] = ' ';
      Cells[i + 1] = 0x07;
    }
    F.Cells = Cells;
  }
  void Put(int column, int row, uint8_t ch, uint8_t attr) {
    // Columns and rows count from 1: column 10 of row 15 lies 18 bytes past the end of the first
    // 14 rows. Nothing checks the range.
    Cells[(row - 1) * BytesPerScreenRow + (column - 1) * 2] = ch;
    Cells[(row - 1) * BytesPerScreenRow + (column - 1) * 2 + 1] = attr;
  }
  uint8_t Cells[TextMemorySize];
  ScreenFrame F;
};

std::string Render(TerminalOutputWriter& w, const ScreenFrame& f) {
  std::string out;
  w.Render(f, out);
  return out;
}

TEST(TerminalOutput, ColoursSwapRedAndBlue) {
  struct {
    // Blue is bit 0 and red bit 2 in a DOS colour, the other way round in an ANSI one; green and
    // brightness keep their bits. So 6 (0110) becomes 3 (0011), and 12 (1100) becomes 9 (1001).
    int Dos, Ansi;
  } cases[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7}, {8, 8}, {9, 12}, {12, 9}, {14, 11}, {15, 15}};
  for (const auto& c : cases) EXPECT_EQ(AnsiColour(c.Dos), c.Ansi) << c.Dos;
}

TEST(TerminalOutput, AttributesToSgr) {
  struct {
    // The low four bits are the ink, the high four the background. Inverted, 0x9E has ink 9, which
    // is ANSI 12 and so 94, on background 14, which is ANSI 11 and so 103. With blinking on, the
    // top bit of 0xF0 turns into ";5" and leaves background 7, which is 47.
    uint8_t Attr;
    bool Blinking, Inverse;
    const char* Sgr;
  } cases[] = {
      {0x07, false, false, "\x1b[0;37;40m"},
      {0x1F, false, false, "\x1b[0;97;44m"},    // bright white on blue
      {0x30, false, false, "\x1b[0;30;46m"},    // black on cyan
      {0x4E, false, false, "\x1b[0;93;41m"},    // yellow on red
      {0xF0, false, false, "\x1b[0;30;107m"},   // bright background
      {0xF0, true, false, "\x1b[0;30;47;5m"},   // the same bit blinks
      {0x0F, false, true, "\x1b[0;30;107m"},    // an inverted glyph exchanges them
      {0x9E, false, true, "\x1b[0;94;103m"},   // the bright blue background becomes the ink
  };
  for (const auto& c : cases) {
    std::string out;
    TerminalOutputWriter::AppendAttribute(c.Attr, c.Blinking, c.Inverse, out);
    EXPECT_EQ(out, c.Sgr) << std::hex << int(c.Attr);
  }
}

TEST(TerminalOutput, FirstFrameClearsAndDrawsEveryCell) {
  Frame f;
  f.Put(1, 1, 'A', 0x1F);
  TerminalOutputWriter w;
  const std::string out = Render(w, f.F);
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;97;44mA\x1b[0;37;40m ", 0), 0u) << out;
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
  // One cell holds the 'A', and no escape sequence of this frame contains a space; a visible
  // cursor would add one with its shape sequence.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25 - 1);
  EXPECT_EQ(Render(w, f.F), "");   // nothing changed, nothing sent
}

TEST(TerminalOutput, OnlyChangedCellsAreSent) {
  Frame f;
  // Set before the first Render, since a change of font redraws the whole screen.
  f.F.ProgramFont = true;
  TerminalOutputWriter w;
  Render(w, f.F);
  f.Put(10, 15, 0xD9, 0x42);   // the progress bar: green on red
  f.Put(11, 15, 0xD9, 0x42);
  f.Put(40, 15, 'x', 0x42);
  f.Put(1, 20, 'y', 0x07);
  // The attribute is remembered too: 'x' repeats 0x42 and needs only a move, 'y' goes back to 0x07
  // and needs both.
  EXPECT_EQ(Render(w, f.F),
            "\x1b[15;10H\x1b[0;32;41m\xe2\x96\x88\xe2\x96\x88"   // contiguous: no second move
            "\x1b[15;40Hx\x1b[20;1H\x1b[0;37;40my");
}

TEST(TerminalOutput, CursorShownWhereTheConsoleLeftIt) {
  Frame f;
  TerminalOutputWriter w;
  f.F.CursorVisible = true;
  f.F.CursorColumn = 12;
  f.F.CursorRow = 13;
  const std::string first = Render(w, f.F);
  EXPECT_NE(first.find("\x1b[3 q\x1b[13;12H\x1b[?25h"), std::string::npos);
  f.F.CursorColumn = 13;
  // The cursor shape is sent only when it changes, the position as row and then column.
  EXPECT_EQ(Render(w, f.F), "\x1b[13;13H\x1b[?25h");
  f.F.CursorBlock = true;
  EXPECT_EQ(Render(w, f.F), "\x1b[1 q\x1b[13;13H\x1b[?25h");
  f.F.CursorVisible = false;
  EXPECT_EQ(Render(w, f.F), "\x1b[?25l");
  EXPECT_EQ(Render(w, f.F), "");
}

TEST(TerminalOutput, FontBlinkAndInvalidateRedrawAll) {
  Frame f;
  TerminalOutputWriter w;
  Render(w, f.F);
  f.F.ProgramFont = true;
  // The clear sequence is the sign of a full redraw. No cell has changed here, yet the same bytes
  // may now need other glyphs or colours.
  EXPECT_NE(Render(w, f.F).find("\x1b[2J"), std::string::npos);
  f.F.Blinking = false;
  EXPECT_NE(Render(w, f.F).find("\x1b[2J"), std::string::npos);
  w.Invalidate();
  EXPECT_NE(Render(w, f.F).find("\x1b[2J"), std::string::npos);
  f.F.Rows = 50;
  EXPECT_NE(Render(w, f.F).find("\x1b[50;1H"), std::string::npos);
}

// No byte of a file may reach the terminal as a control character.
TEST(TerminalOutput, EveryByteIsAPrintableGlyph) {
  for (bool font : {false, true}) {
    Frame f;
    f.F.ProgramFont = font;
    // Spreads the 256 codes over four rows; the last, 255, lands in column 16 of row 4.
    for (int code = 0; code < 256; ++code) f.Put(code % 80 + 1, code / 80 + 1, static_cast<uint8_t>(code), 0x07);
    TerminalOutputWriter w;
    const std::string out = Render(w, f.F);
    // strip the escape sequences, which the writer makes itself
    std::string text;
    // Skips from ESC to the final byte, 0x40 to 0x7E. The "[" lies in that range itself and has to
    // be passed over.
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\x1b') {
        ++i;
        while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E && out[i] != '[')) ++i;
        continue;
      }
      text += out[i];
    }
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "font " << font << " byte " << int(c);
    for (int code = 0; code < 256; ++code) {
      const char32_t cp = GlyphFor(static_cast<uint8_t>(code), font).CodePoint;
      // Looks at the code points because the text check cannot see everything: an ESC would be
      // stripped with the sequences, and a C1 control such as U+009B is C2 9B in UTF-8, two bytes
      // that both pass.
      EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << code;
    }
  }
}

TEST(TerminalOutput, ProgramGlyphsOnlyWhileTheFontIsLoaded) {
  struct {
    uint8_t Code;
    char32_t Builtin, Program;
    bool Inverse;
  } cases[] = {
      {0xDF, U'\u2580', U'\u2580', false}, {0xBD, U'\u255C', U'\u258F', false},
      {0xD0, U'\u2568', U'\u2594', false}, {0xD9, U'\u2518', U'\u2588', false},
      {0xD8, U'\u256A', U'\u257A', false}, {0xF3, U'\u2264', U'\u2578', true},
      {0xCD, U'\u2550', U'\u2610', false}, {0x41, U'A', U'A', false},
      {0x01, U'\u263A', U'\u263A', false}, {0x7F, U'\u2302', U'\u2302', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphFor(c.Code, false).CodePoint, c.Builtin) << int(c.Code);
    EXPECT_FALSE(GlyphFor(c.Code, false).Inverse);
    EXPECT_EQ(GlyphFor(c.Code, true).CodePoint, c.Program) << int(c.Code);
    EXPECT_EQ(GlyphFor(c.Code, true).Inverse, c.Inverse) << int(c.Code);
  }
}

TEST(TerminalOutput, InvertedHalfOfAPictureSwapsItsColours) {
  Frame f;
  f.F.ProgramFont = true;
  // With blinking on, the top bit of 0xF0 would blink instead of making the background bright.
  f.F.Blinking = false;
  TerminalOutputWriter w;
  Render(w, f.F);
  f.Put(1, 1, 0xD8, 0xF0);   // control box: black on bright white, then its inverse
  f.Put(2, 1, 0xF3, 0x0F);
  // The inverted glyph turns 0x0F into black on bright white, the colours already set for its
  // neighbour, so no second attribute is sent.
  EXPECT_EQ(Render(w, f.F), "\x1b[1;1H\x1b[0;30;107m\xe2\x95\xba\xe2\x95\xb8");
}

TEST(TerminalOutput, ReverseMapOfTypedCharacters) {
  EXPECT_EQ(UnicodeToCp437(U'\u00E8'), 0x8A);
  EXPECT_EQ(UnicodeToCp437(U'\u00F2'), 0x95);
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  // -1 means that the character has no cell; control characters are refused in the same way.
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\n'), -1);
}

}  // namespace
}  // namespace quorlin
