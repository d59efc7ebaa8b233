// What the window face shows: the cell screen drawn as the VGA draws it,
// 640 x 400 pixels in both text modes (25 rows of 8 x 16 cells, or 50 rows
// of 8 x 8), in the adapter's 16 colours. Pure: no window, no clock.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quorlin {

constexpr int FrameWidth = ScreenColumns * 8;
constexpr int FrameHeight = 400;

// The VGA palette's values for the 16 text colours, 0xRRGGBB.
uint32_t VgaColour(int colour);

// The adapter's own fonts, shown where the program has loaded none: 8 x 16
// for 25 rows, 8 x 8 for the taller mode.
extern const uint8_t BuiltInFont8x16[256 * 16];
extern const uint8_t BuiltInFont8x8[256 * 8];

struct FrameState {
  const uint8_t* Cells = nullptr;   // 2 bytes a cell, 160 a row
  int Rows = StandardScreenRows;    // 25, or 50 in the taller mode
  const uint8_t* Font = nullptr;    // FrameHeight / Rows lines a glyph
  bool Blinking = false;            // attribute bit 7 blinks instead of brightening the background
  bool CursorVisible = false;
  int CursorColumn = 1, CursorRow = 1;
  CursorShape Cursor;
};

// The cursor's first and last scan line inside a cell of cellHeight lines,
// as the VGA draws the shape; false where it shows no cursor.
bool CursorLines(CursorShape shape, int cellHeight, int& first, int& last);

// Draws the whole frame: FrameWidth x FrameHeight pixels, 0xRRGGBB, row by row.
void DrawFrame(const FrameState& state, uint32_t* pixels);

// The largest whole scale at which the frame fits an area of this size; 1
// when even the frame itself does not fit.
int FrameScaleFor(int width, int height);

}  // namespace quorlin
