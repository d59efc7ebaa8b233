// The colour text screen: cells, the current attribute, the program's font,
// colours, the text cursor, and the start and end of the interface.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quorlin {

// Start of the screen's cells: cell (c, r) is at (r - 1) * 160 + (c - 1) * 2,
// character then attribute. Set by UiStartup (and by TextMode).
extern uint8_t* ScreenBuffer;
// Colour of every screen write: bits 0-3 foreground, 4-6 background, 7
// bright background (blinking is off) or blink.
extern uint8_t TextAttribute;
// The program's font: 256 glyphs of 16 lines, bit 7 the leftmost pixel.
extern const uint8_t UiFont[4096];

// The two bytes of cell (column, row), 1-based. Before UiStartup the
// platform's memory stands in for ScreenBuffer.
inline uint8_t* CellAt(int column, int row) {
  uint8_t* cells = ScreenBuffer ? ScreenBuffer : CurrentPlatform().TextMemory();
  return cells + (row - 1) * BytesPerScreenRow + (column - 1) * 2;
}

// Keeps the 80 x 25 page and TextAttribute while something is drawn over
// them: the cells are copied with the mouse pointer hidden at construction,
// and put back the same way, with the attribute, at destruction. An
// exception on its way out leaves the screen as it is: what ends the
// program is not drawn over.
class SavedScreen {
 public:
  SavedScreen();
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  uint8_t Cells_[StandardScreenRows * BytesPerScreenRow];
  uint8_t Attribute_;
  int Exceptions_;
};

// Colour numbers of the 16-colour palette.
enum Colour : uint8_t {
  Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGrey = 7,
  DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12, LightMagenta = 13,
  Yellow = 14, BrightWhite = 15,
};

// The colour scheme all screens share.
constexpr uint8_t WindowColour = Cyan;
constexpr uint8_t ScreenAttribute = 0x30;        // screen and window bodies: black on cyan
constexpr uint8_t TitleBarAttribute = 0x1F;      // bright white on blue
constexpr uint8_t ControlBoxAttribute = 0x0F;    // drawn through the swap: black on bright white
constexpr uint8_t ButtonAttribute = 0x7F;        // bright white on light grey
constexpr uint8_t CurrentPageButtonColour = Green;
constexpr uint8_t ButtonColour = LightGrey;
constexpr uint8_t TextFieldAttribute = 0x70;     // black on light grey

// Foreground: a colour with any of bits 4-7 becomes (colour and 0Fh) or 80h;
// then TextAttribute := (TextAttribute and 70h) or colour, so the bright
// background bit is cleared.
void SetForeground(uint8_t colour);
// Background: only 0-7 (15 gives light grey); the bright bit is kept.
void SetBackground(uint8_t colour);

void LoadUiFont(const uint8_t* table, uint8_t bytesPerGlyph);
void EnableBrightBackgrounds();
void EnableBlinking();

void SetCursorShape(uint8_t startLine, uint8_t endLine);
void ShowTextCursor();                                // lines 11-12
void HideTextCursor();                                // 50h, 50h: outside the cell
constexpr CursorShape InsertCursor = {6, 7};          // line editor, 8-line scale
constexpr CursorShape OverwriteCursor = {3, 7};

// Sets a text mode (ModeColour80, or ModeColour80 + ModeFont8x8 for the
// taller one): clears the screen, built-in font, blinking on, console
// cursor to (1, 1).
void TextMode(uint16_t mode);
// Rows of the current mode: 25, or up to 50 in the taller one.
int ScreenRows();

// Shows what was drawn: cheap enough to call after every change, since the
// terminal is updated at most about 60 times a second. Waiting for a key,
// polling the mouse and delays show the screen by themselves.
void UpdateScreen();
// The same without the cap, for a last frame before a long pause.
void FlushScreen();

// Start and end of the interface, for both faces. UiStartup takes the
// current platform's screen; UiShutdown runs at every end of the program
// (it is chained to exit) and gives the screen back.
void UiStartup();
void UiShutdown();

}  // namespace quorlin
