// In-memory backend for tests: a screen nobody sees, mouse states and keys
// played from a script, and a clock that only Delay and WaitForInput move.
// Besides the script, input can arrive as it would from a device while the
// program is busy elsewhere: mouse reports, typed keys, a resize.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/key_queue.h"
#include "platform/mouse_latch.h"
#include "platform/platform.h"

namespace quorlin {

// Thrown when a test lets the program wait for input it never scripted, so
// the test fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessPlatform : public Platform {
 public:
  struct MouseState {
    uint16_t X = 0, Y = 0;   // pixels
    uint8_t Buttons = 0;
  };

  HeadlessPlatform();

  // Script. Each ReadMouse takes the next state; once the script is used up
  // the last state repeats, up to IdlePollLimit more reads.
  void PushMouse(uint16_t x, uint16_t y, uint8_t buttons) { Mouse_.push_back({x, y, buttons}); }
  void PushMouseCell(int column, int row, uint8_t buttons) {
    PushMouse(static_cast<uint16_t>((column - 1) * 8), static_cast<uint16_t>((row - 1) * 8), buttons);
  }
  // Key codes handed out as the program reads them, after any typed keys
  // still in the buffer; scanCode and alt become the last key event.
  void PushKeys(std::vector<uint8_t> codes, uint8_t scanCode = 0, bool alt = false);
  void SetLastKeyEvent(KeyEventInfo info) { LastKey_ = info; }
  void SetDisplayRows(int rows) { DisplayRows_ = rows; }
  void SetMousePresent(bool present) { MouseInstalled_ = present; }
  long IdlePollLimit = 100000;

  // Device input. A key typed now, into the 15-key buffer (a full one
  // loses it with a beep), as the last key event too.
  void TypeKey(std::vector<uint8_t> codes, uint8_t scanCode = 0, bool alt = false);
  // A mouse report now: the next poll sees it, or the latched press, in
  // place of the script's next state.
  void MouseReport(int column, int row, uint8_t buttons);
  // The display now has this many rows; the taller mode follows it.
  void Resize(int rows);
  // Each wait for input that finds no key (WaitForInput, ReadKey) runs the
  // next of these first: what happens while the program waits.
  std::deque<std::function<void()>> WhileWaiting;

  // What the program did.
  bool SessionActive = false;
  int SessionsEnded = 0;
  uint16_t Mode = ModeColour80;
  const uint8_t* Font = nullptr;   // null: built-in font
  bool Blinking = true;
  CursorShape Cursor;
  int CursorColumn = 1, CursorRow = 1;
  bool PointerVisible = false;
  int MouseResets = 0;
  uint16_t SensitivityH = 0, SensitivityV = 0, SensitivityThreshold = 0;
  std::vector<unsigned> Tones;   // every Sound call
  bool Sounding = false;
  uint64_t Clock = 0;
  int Presents = 0;
  int KeyBufferBeeps = 0;   // keys lost to a full buffer

  uint8_t Char(int column, int row) const { return Memory_[Offset(column, row)]; }
  uint8_t Attr(int column, int row) const { return Memory_[Offset(column, row) + 1]; }

  void BeginSession() override;
  void EndSession() override;
  uint8_t* TextMemory() override { return Memory_; }
  int TextRows() const override { return Rows_; }
  void SetTextMode(uint16_t mode) override;
  void LoadFont(const uint8_t* glyphs, int bytesPerGlyph) override;
  void SetBlinking(bool on) override { Blinking = on; }
  void SetCursorShape(CursorShape shape) override { Cursor = shape; }
  void SetCursorPosition(int column, int row) override { CursorColumn = column; CursorRow = row; }
  void Present(bool) override { ++Presents; }
  bool ResetMouse() override;
  void SetPointerVisible(bool visible) override { PointerVisible = visible; }
  void ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) override;
  void SetMouseSensitivity(uint16_t h, uint16_t v, uint16_t t) override;
  bool KeyAvailable() override { return !Typed_.Empty() || !Keys_.empty(); }
  uint8_t ReadKey() override;
  KeyEventInfo LastKeyEvent() override { return LastKey_; }
  void WaitForInput(unsigned milliseconds) override;
  void ForgetUnseenInput() override;
  void Sound(unsigned hertz) override { Tones.push_back(hertz); Sounding = true; }
  void NoSound() override { Sounding = false; }
  void Delay(unsigned milliseconds) override { Clock += milliseconds; }
  uint64_t Milliseconds() override { return Clock; }

 private:
  static int Offset(int column, int row) { return (row - 1) * BytesPerScreenRow + (column - 1) * 2; }
  // Runs the next WhileWaiting action; false when there is none.
  bool RunWhileWaiting();
  void CountIdle(const char* what);

  uint8_t Memory_[TextMemorySize];
  int Rows_ = StandardScreenRows;
  int DisplayRows_ = MaxScreenRows;
  bool MouseInstalled_ = true;
  std::deque<MouseState> Mouse_;
  MouseState LastMouse_;
  long IdlePolls_ = 0;
  MouseLatch Reports_;
  bool Reported_ = false;   // a report came since the last poll
  bool Tall_ = false;
  std::deque<uint8_t> Keys_;
  KeyQueue Typed_;
  KeyEventInfo LastKey_;
};

}  // namespace quorlin
