// How the PC's keyboard and BIOS report each key: the codes ReadKey hands
// out and the make code the controller last saw. Shared by every backend
// that turns its own key events into these (the terminal's byte sequences,
// the window's key presses).
#pragma once

#include <cstdint>

namespace quorlin {

struct PcKey {
  uint8_t Codes[2] = {0, 0};   // one code, or 0 and the second code
  uint8_t CodeCount = 0;       // 0: no key
  uint8_t ScanCode = 0;
  bool Alt = false;
};

// Keys that have no character of their own, in the order of their codes.
enum NavigationKey : int { NavHome, NavUp, NavPgUp, NavLeft, NavRight, NavEnd, NavDown, NavPgDn, NavIns, NavDel, NavF1 };
// F1 to F12.
constexpr NavigationKey FunctionKey(int n) { return static_cast<NavigationKey>(NavF1 + n - 1); }

PcKey PlainKey(uint8_t code, uint8_t scanCode);
PcKey ExtendedKey(uint8_t code, uint8_t scanCode, bool alt);
// Make code of the US layout for a printable ASCII character; 0 for none.
uint8_t ScanCodeOf(uint8_t c);
// An ASCII byte as typed: control codes as Backspace, Tab, Enter, Esc or
// Ctrl+letter.
PcKey AsciiKey(uint8_t byte);
// Alt with an ASCII key; no key (CodeCount 0) where the PC has no Alt code.
PcKey AltAsciiKey(uint8_t byte);
// A navigation or function key, alone or with Shift, Ctrl or Alt.
PcKey NavigationKeyCodes(NavigationKey key, bool shift, bool ctrl, bool alt);

}  // namespace quorlin
