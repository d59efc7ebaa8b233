// The platform services the toolkit needs: a PC colour text screen, the
// mouse driver, the keyboard, the speaker and the clock. Every backend (the
// terminal, the headless one for tests, perhaps a console or a window one
// day) implements this one interface; the toolkit talks to nothing else.
#pragma once

#include <cstdint>

namespace quorlin {

constexpr int ScreenColumns = 80;
constexpr int StandardScreenRows = 25;
constexpr int MaxScreenRows = 50;
constexpr int BytesPerScreenRow = ScreenColumns * 2;
constexpr int TextMemorySize = MaxScreenRows * BytesPerScreenRow;

// Text modes, numbered as the CRT unit numbers them.
constexpr uint16_t ModeColour80 = 3;      // 80 x 25, built-in font
constexpr uint16_t ModeFont8x8 = 0x100;   // added to ModeColour80: the taller mode

// Hardware text cursor as the video BIOS knows it: start and end scan line.
struct CursorShape {
  uint8_t Start = 11;
  uint8_t End = 12;
};

// What a PC keyboard controller last reported, read without touching the
// key queue.
struct KeyEventInfo {
  uint8_t ScanCode = 0;   // make code of the key (X = 2Dh, F4 = 3Eh); 0 if none yet
  bool Alt = false;       // Alt was held with it
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Take the screen and the keyboard (raw input, signals, alternate screen)
  // and give them back. EndSession is safe to call more than once.
  virtual void BeginSession() = 0;
  virtual void EndSession() = 0;

  // Screen memory: 2 bytes a cell (character, attribute), 160 bytes a row,
  // room for MaxScreenRows rows. Stays at the same address for the life of
  // the backend.
  virtual uint8_t* TextMemory() = 0;
  virtual int TextRows() const = 0;
  // ModeColour80: 25 rows; ModeColour80 + ModeFont8x8: as many rows as the
  // display has, at least 25 and up to 50, following the display when it
  // is resized. Either clears the screen, sets the built-in font and turns
  // blinking on.
  virtual void SetTextMode(uint16_t mode) = 0;
  virtual void LoadFont(const uint8_t* glyphs, int bytesPerGlyph) = 0;
  virtual void SetBlinking(bool on) = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  virtual void SetCursorPosition(int column, int row) = 0;   // 1-based
  // Shows the screen memory. Unforced calls are capped to about 60 a second
  // and cost a clock read when they do nothing.
  virtual void Present(bool force) = 0;

  // Mouse driver. Positions in pixels of an 8 x 8 cell; buttons bit 0 left,
  // bit 1 right, bit 2 middle.
  virtual bool ResetMouse() = 0;
  virtual void SetPointerVisible(bool visible) = 0;
  virtual void ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) = 0;
  virtual void SetMouseSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold) = 0;

  // Keyboard: PC key codes (platform/key_codes.h), extended keys as 0
  // followed by the second code. Keys wait in a buffer of 15, as the PC's;
  // one typed while it is full and nothing is reading keys is lost with a
  // short beep.
  virtual bool KeyAvailable() = 0;
  virtual uint8_t ReadKey() = 0;   // waits
  virtual KeyEventInfo LastKeyEvent() = 0;
  // Waits until a key can be read or TextRows has changed (the display was
  // resized in the taller mode), at most the given time.
  virtual void WaitForInput(unsigned milliseconds) = 0;
  // Mouse presses and releases no ReadMouse has seen, and the last key
  // event, are dropped: input made while the program was not looking at it
  // does not act later. The keys in the buffer stay.
  virtual void ForgetUnseenInput() = 0;

  // Speaker and time.
  virtual void Sound(unsigned hertz) = 0;
  virtual void NoSound() = 0;
  virtual void Delay(unsigned milliseconds) = 0;
  virtual uint64_t Milliseconds() = 0;
};

// The backend the toolkit uses. Until one is set it is a headless backend,
// so code that draws without a terminal still has a screen to draw on.
Platform& CurrentPlatform();
void SetCurrentPlatform(Platform* platform);

}  // namespace quorlin
