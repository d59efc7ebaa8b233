// Console text output at the cursor and keyboard input, in the manner of
// the CRT unit: writes go to the screen in TextAttribute and move the
// cursor; the hardware cursor follows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorlin {

// Cursor position, 1-based (column, row). Positions off the screen are
// ignored, as the CRT unit ignores them.
void GotoXY(int column, int row);
int WhereX();
int WhereY();

// Writes the bytes at the cursor. CR goes to column 1, LF one row down,
// BS one column back, BEL beeps; every other byte is a glyph. Past column
// 80 the cursor wraps to the next row, and past the last row the screen
// scrolls up one row.
void WriteText(std::string_view text);
void WriteChar(uint8_t ch);
// The number in decimal, right-aligned in width columns when it is shorter.
void WriteNumber(long value, int width = 0);
// WriteText, then CR LF.
void WriteLine(std::string_view text = {});
// Fills the screen with spaces in TextAttribute; cursor to (1, 1).
void ClrScr();
// Spaces in TextAttribute from the cursor to the end of its row.
void ClrEol();

// Keyboard: ReadKey waits and returns a PC code (0, then the scan code of
// an extended key, on the next call); KeyPressed does not wait.
uint8_t ReadKey();
bool KeyPressed();
// The keyboard controller's last report, without taking anything from the
// key queue: its make code, and the shift flags with Alt in bit 3.
uint8_t LastScanCode();
uint8_t KeyboardFlags();
constexpr uint8_t AltFlag = 0x08;
// Waits at most the given time for a key, returning early when the
// screen's rows change (the terminal was resized in the taller mode). True
// when a key can be read.
bool AwaitKey(unsigned milliseconds);
// Drops the input made while the program was not looking at it: mouse
// presses and releases no poll has seen, and the last key event, so that a
// click or an Alt+X made during the line editor, the viewer, a dialog or a
// run does not act once it is over. Typed keys stay in the buffer.
void ForgetUnseenInput();

// Speaker and time.
void Sound(unsigned hertz);
void NoSound();
void Delay(unsigned milliseconds);
// A tone of the given length: Sound, Delay, NoSound.
void Beep(unsigned hertz, unsigned milliseconds);

}  // namespace quorlin
