#include "platform/terminal_input.h"

#include "platform/glyph_map.h"
#include "platform/key_codes.h"
#include "platform/pc_keys.h"

namespace quorlin {

namespace {

constexpr uint8_t Esc = KeyEscape;
// A sequence longer than this is not one we know; it is thrown away.
constexpr size_t MaxSequence = 48;

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModMeta = 8;

int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return NavHome;
    case 2: return NavIns;
    case 3: return NavDel;
    case 4: case 8: return NavEnd;
    case 5: return NavPgUp;
    case 6: return NavPgDn;
    case 11: case 12: case 13: case 14: case 15: return NavF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return NavF1 + 5 + (n - 17);
    case 23: case 24: return NavF1 + 10 + (n - 23);
    default: return -1;
  }
}

int LetterKey(char c) {
  switch (c) {
    case 'A': return NavUp;
    case 'B': return NavDown;
    case 'C': return NavRight;
    case 'D': return NavLeft;
    case 'H': return NavHome;
    case 'F': return NavEnd;
    case 'P': return NavF1;
    case 'Q': return NavF1 + 1;
    case 'R': return NavF1 + 2;
    case 'S': return NavF1 + 3;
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
    if (f >= 'A' && f <= 'E') EmitSpecial(NavF1 + (f - 'A'), 0);
    return 4;
  }
  size_t end = 2;
  while (end < Pending_.size()) {
    const uint8_t x = static_cast<uint8_t>(Pending_[end]);
    if (x >= 0x40 && x <= 0x7E) break;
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
      if (++count >= 4) break;
    } else if (ch >= '0' && ch <= '9') {
      int& v = values[count];
      v = (v < 0 ? 0 : v) * 10 + (ch - '0');
      if (v > 100000) v = 100000;
    } else {
      plain = false;
    }
  }
  ++count;
  const size_t used = end + 1;
  if (!plain) return used;   // private sequences we did not ask for
  if (sgrMouse) {
    if ((final == 'M' || final == 'm') && count >= 3 && values[0] >= 0 && values[1] >= 1 && values[2] >= 1)
      EmitMouse(values[0], values[1], values[2], final == 'm');
    return used;
  }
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

void TerminalInputDecoder::Emit(const PcKey& key) {
  TerminalEvent e;
  e.Codes[0] = key.Codes[0];
  e.Codes[1] = key.Codes[1];
  e.CodeCount = key.CodeCount;
  e.ScanCode = key.ScanCode;
  e.Alt = key.Alt;
  Events_.push_back(e);
}

void TerminalInputDecoder::EmitPlain(uint8_t code, uint8_t scanCode) { Emit(PlainKey(code, scanCode)); }

void TerminalInputDecoder::EmitExtended(uint8_t code, uint8_t scanCode, bool alt) {
  Emit(ExtendedKey(code, scanCode, alt));
}

void TerminalInputDecoder::EmitAscii(uint8_t byte) { Emit(AsciiKey(byte)); }

void TerminalInputDecoder::EmitAltAscii(uint8_t byte) {
  const PcKey key = AltAsciiKey(byte);
  if (key.CodeCount) {
    Emit(key);
    return;
  }
  // No Alt code for it on the PC: the Esc and the character as typed.
  EmitPlain(Esc, ScanEscape);
  EmitAscii(byte);
}

void TerminalInputDecoder::EmitSpecial(int key, int modifiers) {
  Emit(NavigationKeyCodes(static_cast<NavigationKey>(key), modifiers & ModShift, modifiers & ModCtrl,
                          modifiers & (ModAlt | ModMeta)));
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
