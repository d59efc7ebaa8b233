/*
 * Writes console output straight into the screen's character and attribute cells and forwards
 * keyboard, sound and timing calls to the current platform. One cursor is shared by all output
 * functions: writing advances it, wraps it and scrolls at the bottom. WriteChar, WriteNumber and
 * WriteLine all go through WriteText, which moves the hardware cursor and updates the screen once
 * at the end of a call.
 */
#include "ui/console.h"

#include <cstring>

#include "platform/platform.h"
#include "ui/screen.h"

namespace quorlin {

namespace {
// 1-based. Wrapping happens as soon as column 80 is filled, so CursorX stays within 1 to 80
// between calls.
int CursorX = 1, CursorY = 1;

void MoveHardwareCursor() { CurrentPlatform().SetCursorPosition(CursorX, CursorY); }

uint8_t* Cells() { return CellAt(1, 1); }

// Source and destination overlap, hence memmove. The freed bottom row takes the current
// TextAttribute, not the colours of the row above it.
void ScrollUp() {
  uint8_t* cells = Cells();
  const int rows = ScreenRows();
  std::memmove(cells, cells + BytesPerScreenRow, static_cast<size_t>(rows - 1) * BytesPerScreenRow);
  uint8_t* last = cells + (rows - 1) * BytesPerScreenRow;
  for (int c = 0; c < ScreenColumns; ++c) {
    last[c * 2] = ' ';
    last[c * 2 + 1] = TextAttribute;
  }
}

void LineFeed() {
  if (CursorY < ScreenRows())
    ++CursorY;
  else
    ScrollUp();
}

void PutGlyph(uint8_t ch) {
  uint8_t* cell = CellAt(CursorX, CursorY);
  cell[0] = ch;
  cell[1] = TextAttribute;
  if (++CursorX > ScreenColumns) {
    CursorX = 1;
    LineFeed();
  }
}

void Put(uint8_t ch) {
  switch (ch) {
    case 7: Beep(800, 70); break;
    case 8: if (CursorX > 1) --CursorX; break;
    case 10: LineFeed(); break;
    case 13: CursorX = 1; break;
    default: PutGlyph(ch); break;
  }
}
}  // namespace

void GotoXY(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows()) return;
  CursorX = column;
  CursorY = row;
  MoveHardwareCursor();
}

int WhereX() { return CursorX; }
int WhereY() { return CursorY; }

void WriteText(std::string_view text) {
  const int rows = ScreenRows();
  if (CursorY > rows) CursorY = rows;   // after a change to a shorter mode
  const uint8_t attribute = TextAttribute;
  // Called for every scanned word by the progress display: plain bytes go
  // straight into the row, with the cursor kept in locals.
  int x = CursorX;
  uint8_t* row = CellAt(1, CursorY);
  for (char c : text) {
    const uint8_t ch = static_cast<uint8_t>(c);
    // Put works on the shared cursor, so the local column is stored before the call and read back
    // after it; the row pointer is renewed because LF may have changed the row.
    if (ch == 7 || ch == 8 || ch == 10 || ch == 13) {
      CursorX = x;
      Put(ch);
      x = CursorX;
      row = CellAt(1, CursorY);
      continue;
    }
    row[(x - 1) * 2] = ch;
    row[(x - 1) * 2 + 1] = attribute;
    if (++x > ScreenColumns) {
      x = 1;
      LineFeed();
      row = CellAt(1, CursorY);
    }
  }
  CursorX = x;
  MoveHardwareCursor();
  UpdateScreen();
}

void WriteChar(uint8_t ch) {
  const char c = static_cast<char>(ch);
  WriteText(std::string_view(&c, 1));
}

// Digits are collected in reverse and copied out backwards, so -5 is gathered as "5-". Negating in
// unsigned arithmetic also handles the lowest long, and the do loop gives zero its one digit.
// Padding stops at 24 blanks, which with at most 24 digits fits the 48 bytes.
void WriteNumber(long value, int width) {
  char digits[24];
  int len = 0;
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[len++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) digits[len++] = '-';
  char text[48];
  int n = 0;
  for (int pad = width - len; pad > 0 && n < 24; --pad) text[n++] = ' ';
  while (len > 0) text[n++] = digits[--len];
  WriteText(std::string_view(text, static_cast<size_t>(n)));
}

// Text that exactly fills a row has already wrapped, so the CR LF then leaves an empty row below
// it.
void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void ClrScr() {
  uint8_t* cells = Cells();
  for (int i = 0; i < ScreenRows() * ScreenColumns; ++i) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = TextAttribute;
  }
  CursorX = CursorY = 1;
  MoveHardwareCursor();
  UpdateScreen();
}

void ClrEol() {
  uint8_t* row = CellAt(1, CursorY);
  for (int c = CursorX; c <= ScreenColumns; ++c) {
    row[(c - 1) * 2] = ' ';
    row[(c - 1) * 2 + 1] = TextAttribute;
  }
  UpdateScreen();
}

uint8_t ReadKey() { return CurrentPlatform().ReadKey(); }
bool KeyPressed() { return CurrentPlatform().KeyAvailable(); }
uint8_t LastScanCode() { return CurrentPlatform().LastKeyEvent().ScanCode; }
uint8_t KeyboardFlags() { return CurrentPlatform().LastKeyEvent().Alt ? AltFlag : 0; }

// The wait can end without a key, on a timeout or a resize, so the queue itself is asked
// afterwards.
bool AwaitKey(unsigned milliseconds) {
  Platform& p = CurrentPlatform();
  p.WaitForInput(milliseconds);
  return p.KeyAvailable();
}

void ForgetUnseenInput() { CurrentPlatform().ForgetUnseenInput(); }

void Sound(unsigned hertz) { CurrentPlatform().Sound(hertz); }
void NoSound() { CurrentPlatform().NoSound(); }
void Delay(unsigned milliseconds) { CurrentPlatform().Delay(milliseconds); }
void Beep(unsigned hertz, unsigned milliseconds) {
  Sound(hertz);
  Delay(milliseconds);
  NoSound();
}

}  // namespace quorlin
