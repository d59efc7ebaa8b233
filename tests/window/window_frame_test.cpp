// The window's frame for a cell buffer, without an X server: pixel for
// pixel what the font and the VGA palette give, the binding shapes of the
// program's glyphs, the cursor's scan lines and the scale.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/window_frame.h"
#include "tests/support/screen_png.h"
#include "ui/screen.h"

namespace {

using namespace quorlin;

struct Frame {
  explicit Frame(const FrameState& state) : Pixels(static_cast<size_t>(FrameWidth) * FrameHeight) {
    DrawFrame(state, Pixels.data());
  }
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * FrameWidth + x]; }
  std::vector<uint32_t> Pixels;
};

struct Cells {
  Cells() {
    for (int i = 0; i < TextMemorySize; i += 2) Bytes[i] = ' ', Bytes[i + 1] = 0x07;
  }
  void Put(int column, int row, uint8_t code, uint8_t attr) {
    Bytes[(row - 1) * BytesPerScreenRow + (column - 1) * 2] = code;
    Bytes[(row - 1) * BytesPerScreenRow + (column - 1) * 2 + 1] = attr;
  }
  uint8_t Bytes[TextMemorySize];
};

FrameState StateOf(const Cells& cells, int rows, const uint8_t* font) {
  FrameState s;
  s.Cells = cells.Bytes;
  s.Rows = rows;
  s.Font = font;
  return s;
}

// Every code in every attribute, in both text modes.
TEST(WindowFrame, IsTheCellsDrawnFromTheFontInTheVgaPalette) {
  for (const auto& [rows, font, height] :
       {std::tuple{25, static_cast<const uint8_t*>(UiFont), 16}, std::tuple{50, BuiltInFont8x8, 8}}) {
    Cells cells;
    for (int i = 0; i < rows * ScreenColumns; ++i) {
      cells.Bytes[2 * i] = static_cast<uint8_t>(i);
      cells.Bytes[2 * i + 1] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    const Frame frame(StateOf(cells, rows, font));
    const ScreenImage expected = RenderCells(cells.Bytes, ScreenColumns, rows, font, height);
    ASSERT_EQ(FrameHeight, expected.Height);
    int differing = 0;
    for (int y = 0; y < FrameHeight; ++y)
      for (int x = 0; x < FrameWidth; ++x)
        if (frame.At(x, y) != expected.Pixel(x, y) && differing++ == 0)
          ADD_FAILURE() << rows << " rows: first difference at pixel " << x << "," << y;
    EXPECT_EQ(0, differing) << rows << " rows";
  }
}

// The shapes the window edges and shadows rely on, black on cyan: which
// pixel of which scan line is ink.
TEST(WindowFrame, InterfaceGlyphsHaveTheirBindingShapes) {
  struct Case {
    uint8_t Code;
    int Line, Pixel;
    bool Ink;
  } cases[] = {
      {0xDF, 0, 0, true},  {0xDF, 6, 7, true},  {0xDF, 7, 0, false}, {0xDF, 15, 7, false},   // shadow: 7 of 16 lines
      {0xBD, 0, 0, true},  {0xBD, 15, 0, true}, {0xBD, 8, 1, false},                         // left edge
      {0xD0, 0, 0, true},  {0xD0, 0, 7, true},  {0xD0, 1, 0, false},                         // under the corner
      {0xD9, 0, 0, true},  {0xD9, 15, 7, true},                                             // progress bar
  };
  for (const Case& c : cases) {
    Cells cells;
    cells.Put(3, 2, c.Code, 0x30);
    const Frame frame(StateOf(cells, 25, UiFont));
    EXPECT_EQ(c.Ink ? VgaColour(0) : VgaColour(3), frame.At(2 * 8 + c.Pixel, 16 + c.Line))
        << std::hex << int(c.Code) << std::dec << " line " << c.Line << " pixel " << c.Pixel;
  }
}

TEST(WindowFrame, BlinkingTakesTheBrightBackgroundAway) {
  Cells cells;
  cells.Put(1, 1, ' ', 0xF1);
  FrameState state = StateOf(cells, 25, UiFont);
  EXPECT_EQ(0xFFFFFFu, Frame(state).At(0, 0));
  state.Blinking = true;
  EXPECT_EQ(0xAAAAAAu, Frame(state).At(0, 0));
}

TEST(WindowFrame, CursorShapesTakeTheirScanLines) {
  struct Case {
    uint8_t Start, End;
    int Height;
    bool Shown;
    int First, Last;
  } cases[] = {
      {11, 12, 16, true, 11, 12},     // shown
      {0x50, 0x50, 16, false, 0, 0},  // hidden: bit 5 of the start
      {6, 7, 16, true, 14, 15},       // insert: an underline, stretched from 8 lines
      {3, 7, 16, true, 7, 15},        // overwrite: the lower half block
      {6, 7, 8, true, 6, 7},          // an 8-line cell keeps them
      {11, 12, 8, false, 0, 0},       // below an 8-line cell
      {7, 3, 16, false, 0, 0},        // start below end, in the old scale too
      {12, 11, 16, false, 0, 0},      // end above start
      {14, 20, 16, true, 14, 15},     // cut at the cell's last line
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    EXPECT_EQ(c.Shown, CursorLines({c.Start, c.End}, c.Height, first, last)) << int(c.Start) << "-" << int(c.End);
    if (c.Shown) {
      EXPECT_EQ(std::pair(c.First, c.Last), std::pair(first, last)) << int(c.Start) << "-" << int(c.End);
    }
  }
}

TEST(WindowFrame, CursorIsDrawnInTheCellsInk) {
  Cells cells;
  cells.Put(10, 5, ' ', 0x70);
  cells.Put(11, 5, ' ', 0x70);
  FrameState state = StateOf(cells, 25, UiFont);
  state.CursorVisible = true;
  state.CursorColumn = 10;
  state.CursorRow = 5;
  const Frame frame(state);
  const int x = 9 * 8, y = 4 * 16;
  for (int line = 0; line < 16; ++line)
    EXPECT_EQ(line == 11 || line == 12 ? VgaColour(0) : VgaColour(7), frame.At(x + 3, y + line)) << line;
  EXPECT_EQ(VgaColour(7), frame.At(x + 8 + 3, y + 11)) << "the next cell";
  state.CursorVisible = false;
  EXPECT_EQ(VgaColour(7), Frame(state).At(x + 3, y + 11));
}

TEST(WindowFrame, ScaleIsTheLargestWholeOneThatFits) {
  const std::tuple<int, int, int> cases[] = {
      {640, 400, 1}, {1024, 768, 1}, {1280, 800, 2}, {1280, 799, 1}, {1920, 1080, 2},
      {2560, 1600, 4}, {3840, 1200, 3}, {600, 300, 1}, {0, 0, 1},
  };
  for (const auto& [width, height, scale] : cases) EXPECT_EQ(scale, FrameScaleFor(width, height)) << width << "x" << height;
}

// The adapter's own font shows code page 437: the 8-line one holds a
// letter in its cell, and the pictures of the program's font are not in it.
TEST(WindowFrame, BuiltInFontsAreThePlainCodePage) {
  const uint8_t* a8 = BuiltInFont8x8 + 'A' * 8;
  EXPECT_NE(0, a8[1] | a8[2] | a8[3]);
  const uint8_t* edge16 = BuiltInFont8x16 + 0xBD * 16;
  const uint8_t* edgeUi = UiFont + 0xBD * 16;
  EXPECT_NE(std::vector<uint8_t>(edge16, edge16 + 16), std::vector<uint8_t>(edgeUi, edgeUi + 16));
  const uint8_t* letter16 = BuiltInFont8x16 + 'A' * 16;
  EXPECT_EQ(std::vector<uint8_t>(letter16, letter16 + 16), std::vector<uint8_t>(UiFont + 'A' * 16, UiFont + 'A' * 16 + 16));
}

}  // namespace
