/*
 * Decodes a terminal's byte stream into a queue of key and mouse events. Feed adds a byte to the
 * pending text and parses at once, so between calls only an unfinished sequence is left waiting.
 * Parse hands the front of that text to the escape, UTF-8 or ASCII path; these end in the Emit
 * methods, which append events for Next to take in order. Timeout settles what is still waiting
 * when no more bytes come. Held mouse buttons are carried from one report to the next, since a
 * report speaks of one button at a time.
 */
#include "platform/terminal_input.h"

#include "platform/glyph_map.h"
#include "platform/key_codes.h"

namespace quorlin {

namespace {

constexpr uint8_t Esc = KeyEscape;
// A sequence longer than this is not one we know; it is thrown away.
constexpr size_t MaxSequence = 48;

// Make codes of the US layout for the printable characters.
uint8_t ScanCodeOf(uint8_t c) {
  static const char* const rows[] = {"1234567890-=", "!@#$%^&*()_+", "qwertyuiop[]", "QWERTYUIOP{}",
                                     "asdfghjkl;'`", "ASDFGHJKL:\"~", "zxcvbnm,./",   "ZXCVBNM<>?"};
  // Make code of the first key in each row; the later keys count up from it. Plain and shifted
  // rows share a start, so 'e' and 'E' both give 0x10 + 2 = 0x12.
  static const uint8_t first[] = {0x02, 0x02, 0x10, 0x10, 0x1E, 0x1E, 0x2C, 0x2C};
  if (c == ' ') return ScanSpace;
  if (c == '\\' || c == '|') return 0x2B;
  for (int r = 0; r < 8; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (static_cast<uint8_t>(rows[r][i]) == c) return static_cast<uint8_t>(first[r] + i);
  return 0;
}

// Keys that only exist as sequences.
enum SpecialKey { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del, F1 };  // F1 + n: F(n+1)

// The make code, then the second code alone and with Shift, Ctrl and Alt,
// as the BIOS reports them. For these keys the plain second code is the
// make code itself, F11 and F12 apart.
struct SpecialCodes {
  uint8_t Scan, Plain, Shift, Ctrl, Alt;
};
// Indexed by SpecialKey, so the order here must match that enum: F1 is entry 10 and F12 is entry
// 21, the last.
constexpr SpecialCodes Specials[] = {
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

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModMeta = 8;

// The numbers skip 16 and 22, hence three ranges for the function keys: 17 gives F1 + 5, which is
// F6, and 24 gives F1 + 11, which is F12. An omitted parameter arrives as -1 and matches nothing.
int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4: case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: case 12: case 13: case 14: case 15: return F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return F1 + 5 + (n - 17);
    case 23: case 24: return F1 + 10 + (n - 23);
    default: return -1;
  }
}

int LetterKey(char c) {
  switch (c) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P': return F1;
    case 'Q': return F1 + 1;
    case 'R': return F1 + 2;
    case 'S': return F1 + 3;
    default: return -1;
  }
}

}  // namespace

void TerminalInputDecoder::Feed(uint8_t byte) {
  Pending_.push_back(static_cast<char>(byte));
  Parse();
}

void TerminalInputDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

bool TerminalInputDecoder::Next(TerminalEvent& event) {
  if (Events_.empty()) return false;
  event = Events_.front();
  Events_.pop_front();
  return true;
}

// Only '[' and 'O' can be waiting as a second byte after Esc, because ParseEscape settles every
// other one as soon as it arrives.
void TerminalInputDecoder::Timeout() {
  if (Pending_.empty()) return;
  const uint8_t second = Pending_.size() > 1 ? static_cast<uint8_t>(Pending_[1]) : 0;
  if (static_cast<uint8_t>(Pending_[0]) == Esc) {
    if (Pending_.size() == 1)
      EmitPlain(Esc, ScanEscape);
    else if (Pending_.size() == 2)   // "Esc [" or "Esc O" typed as Alt+[ or Alt+O
      EmitAltAscii(second);
  }
  // Anything else left is a sequence cut short: nothing a user typed.
  Pending_.clear();
}

void TerminalInputDecoder::Parse() {
  while (!Pending_.empty()) {
    const uint8_t b = static_cast<uint8_t>(Pending_[0]);
    size_t used;
    if (b == Esc) {
      used = ParseEscape();
    } else if (b < 0x80) {
      EmitAscii(b);
      used = 1;
    } else {
      used = ParseUtf8();
    }
    // Zero stops the loop with the bytes kept for the next Feed. Every other result is at least 1,
    // so the loop always advances.
    if (used == 0) return;
    Pending_.erase(0, used);
  }
}

size_t TerminalInputDecoder::ParseUtf8() {
  const uint8_t b = static_cast<uint8_t>(Pending_[0]);
  size_t need = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (b >= 0xF8) need = 0;
  if (need == 0) return 1;   // not a lead byte: dropped
  // Checked before the length, so a bad character is noticed early. Only its lead byte is dropped
  // and the next byte is read afresh: 0xC3 0x41 loses 0xC3 and still yields 'A'.
  for (size_t i = 1; i < need && i < Pending_.size(); ++i)
    if ((static_cast<uint8_t>(Pending_[i]) & 0xC0) != 0x80) return 1;
  if (Pending_.size() < need) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  // 0xC3 0xA9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t cp = b & (0xFF >> (need + 1));
  for (size_t i = 1; i < need; ++i) cp = (cp << 6) | (static_cast<uint8_t>(Pending_[i]) & 0x3F);
  const int code = UnicodeToCp437(cp);
  if (code >= 0) EmitPlain(static_cast<uint8_t>(code), 0);
  return need;
}

size_t TerminalInputDecoder::ParseEscape() {
  if (Pending_.size() < 2) return 0;
  const uint8_t c = static_cast<uint8_t>(Pending_[1]);
  if (c == '[') return ParseCsi();
  if (c == 'O') {
    if (Pending_.size() < 3) return 0;
    const char f = Pending_[2];
    const int key = LetterKey(f);
    if (key >= 0) {
      EmitSpecial(key, 0);
    } else if (f == 'M') {
      EmitAscii('\r');
    } else if (f >= 'j' && f <= 'y') {   // keypad in application mode
      static const char keypad[] = "*+,-./0123456789";
      EmitAscii(static_cast<uint8_t>(keypad[f - 'j']));
    }
    return 3;
  }
  if (c == Esc) {   // Esc pressed, then another sequence or Esc follows
    EmitPlain(Esc, ScanEscape);
    // Using one byte leaves the second Esc to start a sequence of its own, so Esc Esc [ A becomes
    // Esc and then Up.
    return 1;
  }
  if (c >= 0x80) {
    EmitPlain(Esc, ScanEscape);
    return 1;
  }
  EmitAltAscii(c);
  return 2;
}

size_t TerminalInputDecoder::ParseCsi() {
  // Esc [ [ A..E: function keys of the Linux console.
  if (Pending_.size() >= 3 && Pending_[2] == '[') {
    if (Pending_.size() < 4) return 0;
    const char f = Pending_[3];
    if (f >= 'A' && f <= 'E') EmitSpecial(F1 + (f - 'A'), 0);
    return 4;
  }
  size_t end = 2;
  while (end < Pending_.size()) {
    const uint8_t x = static_cast<uint8_t>(Pending_[end]);
    if (x >= 0x40 && x <= 0x7E) break;
    // The offending byte is not counted, so an Esc that interrupts a sequence starts a new one.
    // end is at least 2 here, which keeps Parse moving.
    if (x < 0x20 || x > 0x7E) return end;   // broken off: drop what came so far
    if (end >= MaxSequence) return end + 1;
    ++end;
  }
  if (end >= Pending_.size()) return 0;
  const char final = Pending_[end];
  std::string_view params(Pending_.data() + 2, end - 2);
  const bool sgrMouse = !params.empty() && params[0] == '<';
  if (sgrMouse) params.remove_prefix(1);
  int values[4] = {-1, -1, -1, -1};
  int count = 0;
  bool plain = true;   // digits and ';' only
  for (char ch : params) {
    if (ch == ';') {
      // A fourth ';' ends the scan before values[4] could be written; later parameters are
      // ignored.
      if (++count >= 4) break;
    } else if (ch >= '0' && ch <= '9') {
      int& v = values[count];
      v = (v < 0 ? 0 : v) * 10 + (ch - '0');
      // The cap keeps the next multiplication by ten within an int, however many digits arrive.
      if (v > 100000) v = 100000;
    } else {
      plain = false;
    }
  }
  // Turns the number of separators into the number of fields: "0;10;5" has two ';' and three
  // values.
  ++count;
  const size_t used = end + 1;
  if (!plain) return used;   // private sequences we did not ask for
  if (sgrMouse) {
    if ((final == 'M' || final == 'm') && count >= 3 && values[0] >= 0 && values[1] >= 1 && values[2] >= 1)
      EmitMouse(values[0], values[1], values[2], final == 'm');
    return used;
  }
  // A missing parameter is -1 and means no modifiers. In Esc [ 1 ; 5 A the 5 becomes 4, which is
  // ModCtrl.
  const int modifiers = values[1] > 1 ? values[1] - 1 : 0;
  int key = -1;
  if (final == '~')
    key = TildeKey(values[0]);
  else if (final == 'Z')
    EmitExtended(KeyShiftTab, ScanTab, false);
  else
    key = LetterKey(final);
  if (key >= 0) EmitSpecial(key, modifiers);
  return used;
}

void TerminalInputDecoder::EmitPlain(uint8_t code, uint8_t scanCode) {
  TerminalEvent e;
  e.Codes[0] = code;
  e.CodeCount = 1;
  e.ScanCode = scanCode;
  Events_.push_back(e);
}

void TerminalInputDecoder::EmitExtended(uint8_t code, uint8_t scanCode, bool alt) {
  TerminalEvent e;
  e.Codes[0] = 0;
  e.Codes[1] = code;
  e.CodeCount = 2;
  e.ScanCode = scanCode;
  e.Alt = alt;
  Events_.push_back(e);
}

void TerminalInputDecoder::EmitAscii(uint8_t byte) {
  switch (byte) {
    case 0x00: EmitExtended(KeyCtrlAt, 0x03, false); return;
    case 0x08: case 0x7F: EmitPlain(KeyBackspace, ScanBackspace); return;
    case '\t': EmitPlain(KeyTab, ScanTab); return;
    case '\r': EmitPlain(KeyEnter, ScanEnter); return;
    case '\n': EmitPlain(KeyLineFeed, ScanEnter); return;
    case Esc: EmitPlain(Esc, ScanEscape); return;
    default: break;
  }
  if (byte < 0x20) {   // Ctrl+letter
    // Undoes the Ctrl mapping to find the key: 0x03 becomes 'c', scan code 0x2E. The byte itself
    // stays the key code.
    EmitPlain(byte, ScanCodeOf(static_cast<uint8_t>('a' + byte - 1)));
    return;
  }
  EmitPlain(byte, ScanCodeOf(byte));
}

void TerminalInputDecoder::EmitAltAscii(uint8_t byte) {
  uint8_t lower = byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
  const uint8_t scan = ScanCodeOf(lower);
  if (lower >= 'a' && lower <= 'z') {
    EmitExtended(scan, scan, true);
  } else if (lower >= '1' && lower <= '9') {
    EmitExtended(static_cast<uint8_t>(KeyAlt1 + (lower - '1')), scan, true);
  } else if (lower == '0') {
    EmitExtended(KeyAlt0, scan, true);
  } else if (lower == '-') {
    EmitExtended(KeyAltMinus, scan, true);
  } else if (lower == '=') {
    EmitExtended(KeyAltEquals, scan, true);
  } else if (lower == 0x7F || lower == 0x08) {
    EmitExtended(KeyAltBackspace, ScanBackspace, true);
  } else if (lower == '\r') {
    EmitExtended(KeyAltEnter, ScanEnter, true);
  } else if (lower == '\t') {
    EmitExtended(KeyAltTab, ScanTab, true);
  } else if (scan != 0) {   // Alt + punctuation: the PC reports its scan code
    EmitExtended(scan, scan, true);
  } else {
    // No key of the layout matches, so the two bytes become two keys: Esc 0x01 yields Esc and then
    // Ctrl+A.
    EmitPlain(Esc, ScanEscape);
    EmitAscii(byte);
  }
}

// key must be a valid Specials index. One code is chosen, Alt or Meta before Ctrl before Shift:
// modifiers 6 (Alt and Ctrl) on Up give 152, while 4 gives 141.
void TerminalInputDecoder::EmitSpecial(int key, int modifiers) {
  const SpecialCodes& s = Specials[key];
  const bool alt = modifiers & (ModAlt | ModMeta);
  const uint8_t code = alt ? s.Alt : (modifiers & ModCtrl) ? s.Ctrl : (modifiers & ModShift) ? s.Shift : s.Plain;
  EmitExtended(code, s.Scan, alt);
}

void TerminalInputDecoder::EmitMouse(int button, int column, int row, bool release) {
  // Report bits: 0-1 button (3: none), 32 motion, 64 wheel.
  static const uint8_t driverBit[] = {1, 4, 2, 0};   // left, middle, right
  // The terminal numbers the buttons left, middle, right, so middle (1) becomes mask 4 and right
  // (2) becomes mask 2.
  const uint8_t bit = driverBit[button & 3];
  // Tested before the rest because a wheel report's low bits look like a button: 64 & 3 is 0,
  // which would press left.
  if (button & 64) {
    // wheel: only the position counts
  } else if (button & 32) {
    // Moving: the report names a button held, or none at all; either way it
    // mends a press or release that was missed.
    if (bit)
      Buttons_ |= bit;
    else
      Buttons_ = 0;
  } else if (release) {
    Buttons_ &= static_cast<uint8_t>(~bit);
  } else {
    Buttons_ |= bit;
  }
  TerminalEvent e;
  e.Type = TerminalEvent::Kind::Mouse;
  e.Column = column;
  e.Row = row;
  e.Buttons = Buttons_;
  Events_.push_back(e);
}

}  // namespace quorlin
