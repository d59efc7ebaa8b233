/*
 * Turns presses and text events into one queue of PC keys, which Next hands out in order.
 * KeyOfPress names the keys that need no text; for a printable one DropText_ then swallows the
 * text event that follows, while a plain character is left to Text. Right Alt with a character
 * waits in Held_ until Text, the next press or EndOfEvents settles it. EndOfEvents therefore has
 * to follow each batch of events, with Next drained after it.
 */
#include "platform/window_keys.h"

#include "platform/cp437.h"
#include "platform/glyph_map.h"
#include "platform/key_codes.h"

namespace quorlin {

namespace {

// The key of a press that types no text, or no key (CodeCount 0).
PcKey KeyOfPress(SDL_Keycode key, uint16_t modifiers) {
  const bool shift = modifiers & KMOD_SHIFT, ctrl = modifiers & KMOD_CTRL, alt = modifiers & KMOD_ALT;
  // The keypad's keys move the cursor while Num Lock is off.
  const bool keypad = !(modifiers & KMOD_NUM);
  int navigation = -1;
  switch (key) {
    case SDLK_HOME: navigation = NavHome; break;
    case SDLK_UP: navigation = NavUp; break;
    case SDLK_PAGEUP: navigation = NavPgUp; break;
    case SDLK_LEFT: navigation = NavLeft; break;
    case SDLK_RIGHT: navigation = NavRight; break;
    case SDLK_END: navigation = NavEnd; break;
    case SDLK_DOWN: navigation = NavDown; break;
    case SDLK_PAGEDOWN: navigation = NavPgDn; break;
    case SDLK_INSERT: navigation = NavIns; break;
    case SDLK_DELETE: navigation = NavDel; break;
    case SDLK_KP_7: navigation = keypad ? NavHome : -1; break;
    case SDLK_KP_8: navigation = keypad ? NavUp : -1; break;
    // With Num Lock on the value stays -1, both switches pass the key by, and its digit arrives as
    // text.
    case SDLK_KP_9: navigation = keypad ? NavPgUp : -1; break;
    case SDLK_KP_4: navigation = keypad ? NavLeft : -1; break;
    case SDLK_KP_6: navigation = keypad ? NavRight : -1; break;
    case SDLK_KP_1: navigation = keypad ? NavEnd : -1; break;
    case SDLK_KP_2: navigation = keypad ? NavDown : -1; break;
    case SDLK_KP_3: navigation = keypad ? NavPgDn : -1; break;
    case SDLK_KP_0: navigation = keypad ? NavIns : -1; break;
    case SDLK_KP_PERIOD: navigation = keypad ? NavDel : -1; break;
    default:
      if (key >= SDLK_F1 && key <= SDLK_F12) navigation = FunctionKey(key - SDLK_F1 + 1);
      break;
  }
  if (navigation >= 0) return NavigationKeyCodes(static_cast<NavigationKey>(navigation), shift, ctrl, alt);
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER:
      return alt ? AltAsciiKey('\r') : AsciiKey(ctrl ? '\n' : '\r');
    case SDLK_BACKSPACE: return alt ? AltAsciiKey(0x08) : AsciiKey(0x08);
    case SDLK_TAB:
      if (alt) return AltAsciiKey('\t');
      return shift ? ExtendedKey(KeyShiftTab, ScanTab, false) : AsciiKey('\t');
    case SDLK_ESCAPE: return AsciiKey(KeyEscape);
    default: break;
  }
  if (key < 0x20 || key > 0x7E) return {};
  // Alt is tested before Ctrl, so Ctrl+Alt with a letter gives the Alt key.
  if (alt) return AltAsciiKey(static_cast<uint8_t>(key));
  // Ctrl+C gives 'c' - 'a' + 1 = 3.
  if (ctrl && key >= 'a' && key <= 'z') return AsciiKey(static_cast<uint8_t>(key - 'a' + 1));
  if (ctrl && (key == '2' || key == '@')) return AsciiKey(0);
  return {};
}

}  // namespace

void WindowKeyboard::Emit(const PcKey& key) {
  if (key.CodeCount) Keys_.push_back(key);
}

void WindowKeyboard::ReleaseHeld() {
  Emit(Held_);
  Held_ = {};
}

void WindowKeyboard::Press(SDL_Keycode key, uint16_t modifiers) {
  ReleaseHeld();
  DropText_ = false;
  const bool printable = key >= 0x20 && key <= 0x7E;
  const PcKey pc = KeyOfPress(key, modifiers);
  if (!printable) {
    Emit(pc);
    return;
  }
  if (!pc.CodeCount) return;   // the text event brings it
  DropText_ = true;
  // Left Alt or Ctrl beside it rules out a lone AltGr, so such a press is queued at once.
  if ((modifiers & KMOD_RALT) && !(modifiers & (KMOD_LALT | KMOD_CTRL))) {
    Held_ = pc;
    HeldChar_ = static_cast<uint8_t>(key);
    return;
  }
  Emit(pc);
}

void WindowKeyboard::Text(std::string_view utf8) {
  if (Held_.CodeCount) {
    // The same character as the key's own (either case): Alt held with it.
    const auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; };
    // With q held, the text "Q" folds to q and releases Alt+Q; the text "@" differs, so the held
    // key is discarded and @ is typed.
    const bool same = utf8.size() == 1 && lower(static_cast<uint8_t>(utf8[0])) == lower(HeldChar_);
    if (same) {
      ReleaseHeld();
      return;
    }
    Held_ = {};
  } else if (DropText_) {
    DropText_ = false;
    return;
  }
  DropText_ = false;
  while (!utf8.empty()) {
    char32_t cp = static_cast<uint8_t>(utf8[0]);
    size_t used = cp < 0x80 ? 1 : DecodeUtf8(utf8, cp);
    // A sequence that cannot be decoded costs one byte, so the loop always advances and picks up
    // at the next character.
    if (used == 0) {
      used = 1;
    } else if (const int code = UnicodeToCp437(cp); code >= 0x20) {
      Emit(PlainKey(static_cast<uint8_t>(code), ScanCodeOf(static_cast<uint8_t>(code))));
    }
    utf8.remove_prefix(used);
  }
}

void WindowKeyboard::EndOfEvents() { ReleaseHeld(); }

bool WindowKeyboard::Next(PcKey& key) {
  if (Keys_.empty()) return false;
  key = Keys_.front();
  Keys_.pop_front();
  return true;
}

}  // namespace quorlin
