/*
 * Draws text, windows and buttons as cells in the shared TextAttribute. All of it ends in PutCell,
 * which clips at the screen's edges, so shapes may hang over them. The larger routines change the
 * attribute as they go and put the caller's value back at the end.
 */
#include "ui/widgets.h"

#include "ui/mouse.h"
#include "ui/screen.h"

namespace quorlin {

namespace {

uint8_t SwapNibbles(uint8_t a) { return static_cast<uint8_t>((a & 0xF0) >> 4 | (a & 0x0F) << 4); }

void PutString(int column, int row, std::string_view text, bool markup) {
  HideMouse();
  const uint8_t saved = TextAttribute;
  for (char c : text) {
    if (markup && c == '~') {
      // A second "~" swaps back: 0Fh becomes F0h, then 0Fh again.
      TextAttribute = SwapNibbles(TextAttribute);
      continue;
    }
    PutCell(column++, row, static_cast<uint8_t>(c));
  }
  TextAttribute = saved;
  ShowMouse();
}

// Column of character i (1-based) of a text of length length centred in
// width cells after column x; Pascal's div truncates toward zero, as C++'s.
int CentredColumn(int x, int width, int length, int i) { return x + (width - length) / 2 + i; }

// With x 5, width 20 and 7 characters, the text takes columns 12 to 18 of the cells 6 to 25. A
// text longer than width spills over on both sides.
void PutCentred(int x, int row, int width, std::string_view text) {
  const int length = static_cast<int>(text.size());
  for (int i = 1; i <= length; ++i) {
    const int column = CentredColumn(x, width, length, i);
    if (column >= 1) PutCell(column, row, static_cast<uint8_t>(text[i - 1]));
  }
}

}  // namespace

void PutCell(int column, int row, uint8_t character) {
  if (column < 1 || row < 1 || column > ScreenColumns || row > ScreenRows()) return;
  uint8_t* cell = CellAt(column, row);
  cell[0] = character;
  cell[1] = TextAttribute;
}

void PutText(int column, int row, std::string_view text) { PutString(column, row, text, true); }

void PutRawText(int column, int row, std::string_view text) { PutString(column, row, text, false); }

void DrawWindow(bool hasControlBox, int x, int y, int width, int height, uint8_t colour, std::string_view title) {
  const uint8_t s = TextAttribute;
  // The hide lasts for the whole drawing; PutText's own hide and show nest inside it, so the
  // pointer does not flash.
  if (MousePresent) HideMouse();
  if (hasControlBox) {
    TextAttribute = ControlBoxAttribute;
    PutText(x, y, ControlBox);
    TextAttribute = TitleBarAttribute;
  } else {
    TextAttribute = TitleBarAttribute;
    PutCell(x, y, ' ');
    PutCell(x + 1, y, ' ');
  }
  for (int c = x + 2; c <= x + width - 1; ++c) PutCell(c, y, ' ');
  PutCentred(x, y, width, title);

  // On a screen of 30h this gives 03h, cyan ink on black; the bottom shadow below uses 30h, the
  // reverse.
  TextAttribute = static_cast<uint8_t>(s >> 4);   // the screen colour above, black below
  PutCell(x + width, y, ShadowGlyph);

  const uint8_t body = static_cast<uint8_t>(colour << 4);
  for (int r = y + 1; r <= y + height - 1; ++r) {
    TextAttribute = body;
    PutCell(x, r, LeftEdgeGlyph);
    for (int c = x + 1; c <= x + width - 1; ++c) PutCell(c, r, ' ');
    TextAttribute = 0;
    PutCell(x + width, r, ' ');
  }
  TextAttribute = body;
  PutCell(x, y + height, BottomEdgeGlyph);

  TextAttribute = static_cast<uint8_t>(s & 0x70);   // black above, the screen colour below
  // The shadow adds a column and a row: a window of 41 by 15 covers 42 by 16 cells.
  for (int c = x + 1; c <= x + width; ++c) PutCell(c, y + height, ShadowGlyph);

  TextAttribute = s;
  if (MousePresent) ShowMouse();
}

// With x 10 and width 8 the face takes columns 11 to 18, and the shadow reaches column 19 and row
// y + 1.
void DrawButton(int x, int y, int width, uint8_t colour, std::string_view label) {
  const uint8_t s = TextAttribute;
  if (MousePresent) HideMouse();
  SetBackground(colour);
  for (int c = x + 1; c <= x + width; ++c) PutCell(c, y, ' ');

  TextAttribute = static_cast<uint8_t>(s >> 4);
  PutCell(x + width + 1, y, ShadowGlyph);
  TextAttribute = static_cast<uint8_t>(s & 0x70);
  for (int c = x + 2; c <= x + width + 1; ++c) PutCell(c, y + 1, ShadowGlyph);

  // The shadow left only a background in TextAttribute, so both halves are set again: 30h becomes
  // 3Fh, then 7Fh for light grey.
  SetForeground(BrightWhite);
  SetBackground(colour);
  PutCentred(x, y, width, label);

  TextAttribute = s;
  if (MousePresent) ShowMouse();
}

}  // namespace quorlin
