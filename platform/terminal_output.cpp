/*
 * Brings a terminal's screen and cursor into line with a frame by comparing it with a stored copy
 * of the one sent before. Render walks the cells, appending a cursor move, a colour change and a
 * character where needed, then records what it sent and settles the cursor last. The stored state
 * holds only if the appended bytes reach the terminal in order; after a disturbance Invalidate
 * must come before the next Render.
 */
#include "platform/terminal_output.h"

#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace quorlin {

namespace {

// n must not be negative. Digits come out lowest first and are then copied in reverse; the do loop
// makes 0 print as "0".
void AppendNumber(int n, std::string& out) {
  char buffer[12];
  int len = 0;
  do {
    buffer[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(buffer[--len]);
}

void AppendMove(int column, int row, std::string& out) {
  out += "\x1b[";
  AppendNumber(row, out);
  out.push_back(';');
  AppendNumber(column, out);
  out.push_back('H');
}

// What the terminal will show for an attribute: foreground, background and
// blink, so that cells which look the same share one colour change.
int ShownColours(uint8_t attribute, bool blinking, bool inverse) {
  // In the result bits 0-3 hold the foreground, 4-7 the background and 8 the blink. Without
  // inversion 0x9F gives 0x11F when blinking, and otherwise 0x9F with a bright background.
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  const bool high = attribute & 0x80;
  if (high && !blinking) background |= 8;
  if (inverse) std::swap(foreground, background);
  return foreground | background << 4 | (high && blinking ? 0x100 : 0);
}

}  // namespace

void TerminalOutputWriter::AppendUtf8(char32_t cp, std::string& out) { quorlin::AppendUtf8(out, cp); }

void TerminalOutputWriter::AppendAttribute(uint8_t attribute, bool blinking, bool inverse, std::string& out) {
  const int shown = ShownColours(attribute, blinking, inverse);
  // The leading 0 resets first, so blinking from an earlier cell does not carry over. Attribute
  // 0x1E without inversion ends up as 0;93;44.
  out += "\x1b[0;";
  const int f = AnsiColour(shown & 15), b = AnsiColour((shown >> 4) & 15);
  AppendNumber(f < 8 ? 30 + f : 90 + (f - 8), out);
  out.push_back(';');
  AppendNumber(b < 8 ? 40 + b : 100 + (b - 8), out);
  if (shown & 0x100) out += ";5";
  out.push_back('m');
}

void TerminalOutputWriter::Render(const ScreenFrame& frame, std::string& out) {
  const int rows = frame.Rows;
  // A new font or blink mode changes the look of cells whose bytes are the same, so comparing
  // cells is not enough.
  const bool full = !Valid_ || rows != ShownRows_ || frame.ProgramFont != ShownFont_ ||
                    frame.Blinking != ShownBlinking_;
  const int style = frame.CursorBlock ? 2 : 1;

  int column = -1, row = -1;   // where the terminal's cursor is, -1: unknown
  int attribute = -1;          // attribute and inversion last sent
  bool drew = false;
  if (full) {
    // Colours are reset before the clear because many terminals clear with the current background.
    out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    ShownVisible_ = 0;
    drew = true;
  }
  for (int r = 1; r <= rows; ++r) {
    const uint8_t* cells = frame.Cells + (r - 1) * BytesPerScreenRow;
    const uint8_t* shown = Shown_ + (r - 1) * BytesPerScreenRow;
    if (!full && std::memcmp(cells, shown, BytesPerScreenRow) == 0) continue;
    for (int c = 1; c <= ScreenColumns; ++c) {
      const uint8_t ch = cells[(c - 1) * 2], attr = cells[(c - 1) * 2 + 1];
      if (!full && ch == shown[(c - 1) * 2] && attr == shown[(c - 1) * 2 + 1]) continue;
      if (!drew) {
        if (ShownVisible_ != 0) out += "\x1b[?25l";   // no cursor flickering across the screen
        ShownVisible_ = 0;
        drew = true;
      }
      // Writing a character moves the cursor one to the right, so a run of changed cells needs one
      // move.
      if (row != r || column != c) AppendMove(c, r, out);
      const TerminalGlyph glyph = GlyphFor(ch, frame.ProgramFont);
      const int key = ShownColours(attr, frame.Blinking, glyph.Inverse);
      if (key != attribute) {
        AppendAttribute(attr, frame.Blinking, glyph.Inverse, out);
        attribute = key;
      }
      AppendUtf8(glyph.CodePoint, out);
      row = r;
      column = c + 1;   // past column 80 nothing is written without a move
    }
  }
  std::memcpy(Shown_, frame.Cells, static_cast<size_t>(rows) * BytesPerScreenRow);
  ShownRows_ = rows;
  ShownFont_ = frame.ProgramFont;
  ShownBlinking_ = frame.Blinking;
  Valid_ = true;

  if (!frame.CursorVisible) {
    if (ShownVisible_ != 0) out += "\x1b[?25l";
    ShownVisible_ = 0;
  } else {
    const bool moved = frame.CursorColumn != ShownCursorColumn_ || frame.CursorRow != ShownCursorRow_;
    if (ShownStyle_ != style) out += style == 2 ? "\x1b[1 q" : "\x1b[3 q";
    // Drawing leaves the cursor elsewhere, so it is put back even when its own position is
    // unchanged.
    if (drew || moved || ShownVisible_ != 1 || ShownStyle_ != style) {
      AppendMove(frame.CursorColumn, frame.CursorRow, out);
      out += "\x1b[?25h";
    }
    ShownStyle_ = style;
    ShownVisible_ = 1;
  }
  ShownCursorColumn_ = frame.CursorColumn;
  ShownCursorRow_ = frame.CursorRow;
}

}  // namespace quorlin
