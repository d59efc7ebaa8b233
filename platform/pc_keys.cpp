#include "platform/pc_keys.h"

#include "platform/key_codes.h"

namespace quorlin {

namespace {

// The make code, then the second code alone and with Shift, Ctrl and Alt,
// as the BIOS reports them. For these keys the plain second code is the
// make code itself, F11 and F12 apart.
struct NavigationCodes {
  uint8_t Scan, Plain, Shift, Ctrl, Alt;
};
constexpr NavigationCodes Navigation[] = {
    {KeyHome, KeyHome, KeyHome, 119, 151},
    {KeyUp, KeyUp, KeyUp, 141, 152},
    {KeyPgUp, KeyPgUp, KeyPgUp, 132, 153},
    {KeyLeft, KeyLeft, KeyLeft, KeyCtrlLeft, 155},
    {KeyRight, KeyRight, KeyRight, KeyCtrlRight, 157},
    {KeyEnd, KeyEnd, KeyEnd, 117, 159},
    {KeyDown, KeyDown, KeyDown, 145, 160},
    {KeyPgDn, KeyPgDn, KeyPgDn, 118, 161},
    {KeyIns, KeyIns, KeyIns, 146, 162},
    {KeyDel, KeyDel, KeyDel, 147, 163},
    {KeyF1, KeyF1, 84, 94, 104},  {0x3C, 0x3C, 85, 95, 105},  {0x3D, 0x3D, 86, 96, 106},
    {ScanF4, ScanF4, 87, 97, 107}, {0x3F, 0x3F, 88, 98, 108},  {0x40, 0x40, 89, 99, 109},
    {0x41, 0x41, 90, 100, 110},   {0x42, 0x42, 91, 101, 111}, {0x43, 0x43, 92, 102, 112},
    {0x44, 0x44, 93, 103, 113},   {0x57, 133, 135, 137, 139}, {0x58, 134, 136, 138, 140},
};

}  // namespace

PcKey PlainKey(uint8_t code, uint8_t scanCode) {
  PcKey k;
  k.Codes[0] = code;
  k.CodeCount = 1;
  k.ScanCode = scanCode;
  return k;
}

PcKey ExtendedKey(uint8_t code, uint8_t scanCode, bool alt) {
  PcKey k;
  k.Codes[1] = code;
  k.CodeCount = 2;
  k.ScanCode = scanCode;
  k.Alt = alt;
  return k;
}

uint8_t ScanCodeOf(uint8_t c) {
  static const char* const rows[] = {"1234567890-=", "!@#$%^&*()_+", "qwertyuiop[]", "QWERTYUIOP{}",
                                     "asdfghjkl;'`", "ASDFGHJKL:\"~", "zxcvbnm,./",   "ZXCVBNM<>?"};
  static const uint8_t first[] = {0x02, 0x02, 0x10, 0x10, 0x1E, 0x1E, 0x2C, 0x2C};
  if (c == ' ') return ScanSpace;
  if (c == '\\' || c == '|') return 0x2B;
  for (int r = 0; r < 8; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (static_cast<uint8_t>(rows[r][i]) == c) return static_cast<uint8_t>(first[r] + i);
  return 0;
}

PcKey AsciiKey(uint8_t byte) {
  switch (byte) {
    case 0x00: return ExtendedKey(KeyCtrlAt, 0x03, false);
    case 0x08: case 0x7F: return PlainKey(KeyBackspace, ScanBackspace);
    case '\t': return PlainKey(KeyTab, ScanTab);
    case '\r': return PlainKey(KeyEnter, ScanEnter);
    case '\n': return PlainKey(KeyLineFeed, ScanEnter);
    case KeyEscape: return PlainKey(KeyEscape, ScanEscape);
    default: break;
  }
  if (byte < 0x20) return PlainKey(byte, ScanCodeOf(static_cast<uint8_t>('a' + byte - 1)));   // Ctrl+letter
  return PlainKey(byte, ScanCodeOf(byte));
}

PcKey AltAsciiKey(uint8_t byte) {
  const uint8_t lower = byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
  const uint8_t scan = ScanCodeOf(lower);
  if (lower >= 'a' && lower <= 'z') return ExtendedKey(scan, scan, true);
  if (lower >= '1' && lower <= '9') return ExtendedKey(static_cast<uint8_t>(KeyAlt1 + (lower - '1')), scan, true);
  if (lower == '0') return ExtendedKey(KeyAlt0, scan, true);
  if (lower == '-') return ExtendedKey(KeyAltMinus, scan, true);
  if (lower == '=') return ExtendedKey(KeyAltEquals, scan, true);
  if (lower == 0x7F || lower == 0x08) return ExtendedKey(KeyAltBackspace, ScanBackspace, true);
  if (lower == '\r') return ExtendedKey(KeyAltEnter, ScanEnter, true);
  if (lower == '\t') return ExtendedKey(KeyAltTab, ScanTab, true);
  if (scan != 0) return ExtendedKey(scan, scan, true);   // Alt + punctuation: the PC reports its scan code
  return {};
}

PcKey NavigationKeyCodes(NavigationKey key, bool shift, bool ctrl, bool alt) {
  const NavigationCodes& s = Navigation[key];
  return ExtendedKey(alt ? s.Alt : ctrl ? s.Ctrl : shift ? s.Shift : s.Plain, s.Scan, alt);
}

}  // namespace quorlin
