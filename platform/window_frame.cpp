#include "platform/window_frame.h"

#include <algorithm>

namespace quorlin {

const uint8_t BuiltInFont8x16[256 * 16] = {
#include "data/font_8x16.inc"
};
const uint8_t BuiltInFont8x8[256 * 8] = {
#include "data/font_8x8.inc"
};

uint32_t VgaColour(int colour) {
  // The 6-bit DAC values of the default palette (0, 2Ah, 15h, 3Fh) widened
  // to 8 bits; colour 6 is brown, not dark yellow.
  static const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return palette[colour & 15];
}

bool CursorLines(CursorShape shape, int cellHeight, int& first, int& last) {
  // Bit 5 of the start line turns the cursor off; 50h, the hidden shape,
  // has it.
  if (shape.Start & 0x20) return false;
  int start = shape.Start & 0x1F, end = shape.End & 0x1F;
  // Shapes given in the 8-line scale of the older adapters are stretched to
  // a taller cell and kept at its bottom: 6-7 becomes the underline 14-15,
  // 3-7 the lower half block 7-15.
  if (cellHeight > 8 && end < 8) {
    const int scaledEnd = (end + 1) * cellHeight / 8 - 1;
    start = end == start + 1 ? scaledEnd - 1 : (start + 1) * cellHeight / 8 - 1;
    end = scaledEnd;
  }
  if (start > end || start >= cellHeight) return false;
  first = start;
  last = std::min(end, cellHeight - 1);
  return true;
}

void DrawFrame(const FrameState& state, uint32_t* pixels) {
  const int cellHeight = FrameHeight / state.Rows;
  int cursorFirst = 0, cursorLast = -1;
  if (!state.CursorVisible || !CursorLines(state.Cursor, cellHeight, cursorFirst, cursorLast)) cursorLast = -1;
  for (int row = 0; row < state.Rows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const uint8_t* cell = state.Cells + row * BytesPerScreenRow + column * 2;
      const uint8_t attr = cell[1];
      const uint32_t ink = VgaColour(attr & 15);
      const uint32_t paper = VgaColour(state.Blinking ? (attr >> 4) & 7 : attr >> 4);
      const uint8_t* glyph = state.Font + cell[0] * cellHeight;
      const bool cursorHere = column + 1 == state.CursorColumn && row + 1 == state.CursorRow;
      uint32_t* out = pixels + row * cellHeight * FrameWidth + column * 8;
      for (int line = 0; line < cellHeight; ++line, out += FrameWidth) {
        const uint8_t bits = cursorHere && line >= cursorFirst && line <= cursorLast ? 0xFF : glyph[line];
        for (int px = 0; px < 8; ++px) out[px] = bits & (0x80 >> px) ? ink : paper;
      }
    }
  }
}

int FrameScaleFor(int width, int height) {
  return std::max(1, std::min(width / FrameWidth, height / FrameHeight));
}

}  // namespace quorlin
