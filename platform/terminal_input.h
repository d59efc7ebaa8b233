// Turns the bytes a terminal sends into PC key codes and mouse reports.
// Pure: no clock and no I/O. The backend calls Timeout when no byte has
// followed for a moment, which is how a lone Esc is told from the start of
// a sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/pc_keys.h"

namespace quorlin {

struct TerminalEvent {
  enum class Kind : uint8_t { Key, Mouse };
  Kind Type = Kind::Key;
  // Key: the codes ReadKey hands out, one for an ordinary key, 0 and the
  // scan code for an extended key; and what the keyboard controller would
  // have reported (make code, Alt held).
  uint8_t Codes[2] = {0, 0};
  uint8_t CodeCount = 0;
  uint8_t ScanCode = 0;
  bool Alt = false;
  // Mouse: the terminal cell (1-based) and the buttons down after this
  // report, in the driver's bits (0 left, 1 right, 2 middle).
  int Column = 0, Row = 0;
  uint8_t Buttons = 0;

  PcKey Key() const {
    PcKey key;
    key.Codes[0] = Codes[0];
    key.Codes[1] = Codes[1];
    key.CodeCount = CodeCount;
    key.ScanCode = ScanCode;
    key.Alt = Alt;
    return key;
  }
};

class TerminalInputDecoder {
 public:
  void Feed(uint8_t byte);
  void Feed(std::string_view bytes);
  void Timeout();
  bool Pending() const { return !Pending_.empty(); }
  bool Next(TerminalEvent& event);
  // Mouse buttons held as far as the reports tell.
  uint8_t Buttons() const { return Buttons_; }

 private:
  void Parse();
  // Each returns the bytes it used from the front of Pending_, 0 when the
  // sequence is still incomplete.
  size_t ParseEscape();
  size_t ParseCsi();
  size_t ParseUtf8();
  void Emit(const PcKey& key);
  void EmitPlain(uint8_t code, uint8_t scanCode);
  void EmitAscii(uint8_t byte);
  void EmitAltAscii(uint8_t byte);
  void EmitExtended(uint8_t code, uint8_t scanCode, bool alt);
  void EmitSpecial(int key, int modifiers);
  void EmitMouse(int button, int column, int row, bool release);

  std::string Pending_;
  std::deque<TerminalEvent> Events_;
  uint8_t Buttons_ = 0;
};

}  // namespace quorlin
