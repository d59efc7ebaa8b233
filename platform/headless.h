// In-memory backend for tests: a screen nobody sees, mouse states and keys
// played from a script, and a clock that only Delay moves.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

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
  // Queued key codes; scanCode and alt become the last key event when the
  // first of them is queued.
  void PushKeys(std::vector<uint8_t> codes, uint8_t scanCode = 0, bool alt = false);
  void SetLastKeyEvent(KeyEventInfo info) { LastKey_ = info; }
  void SetDisplayRows(int rows) { DisplayRows_ = rows; }
  void SetMousePresent(bool present) { MouseInstalled_ = present; }
  long IdlePollLimit = 100000;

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
  bool KeyAvailable() override { return !Keys_.empty(); }
  uint8_t ReadKey() override;
  KeyEventInfo LastKeyEvent() override { return LastKey_; }
  void Sound(unsigned hertz) override { Tones.push_back(hertz); Sounding = true; }
  void NoSound() override { Sounding = false; }
  void Delay(unsigned milliseconds) override { Clock += milliseconds; }
  uint64_t Milliseconds() override { return Clock; }

 private:
  static int Offset(int column, int row) { return (row - 1) * BytesPerScreenRow + (column - 1) * 2; }

  uint8_t Memory_[TextMemorySize];
  int Rows_ = StandardScreenRows;
  int DisplayRows_ = MaxScreenRows;
  bool MouseInstalled_ = true;
  std::deque<MouseState> Mouse_;
  MouseState LastMouse_;
  long IdlePolls_ = 0;
  std::deque<uint8_t> Keys_;
  KeyEventInfo LastKey_;
};

}  // namespace quorlin
