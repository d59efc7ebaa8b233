// Key presses and typed text as a window reports them, turned into the PC's
// keys. Characters come from the text events, so the user's keyboard layout
// decides them; presses bring the keys that have no text (arrows, function
// keys, Enter, Esc) and the Ctrl and Alt combinations, whose text is then
// dropped. Pure: no window, no clock.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/pc_keys.h"

namespace quorlin {

class WindowKeyboard {
 public:
  void Press(SDL_Keycode key, uint16_t modifiers);
  void Text(std::string_view utf8);
  // The events read so far are all there is: a held right Alt press whose
  // text never came was Alt after all.
  void EndOfEvents();
  bool Next(PcKey& key);

 private:
  void Emit(const PcKey& key);
  void ReleaseHeld();

  std::deque<PcKey> Keys_;
  // The press's own text is not typed again.
  bool DropText_ = false;
  // Right Alt with a character key: Alt, or AltGr on layouts that type
  // another character with it; the text event tells which.
  PcKey Held_;
  uint8_t HeldChar_ = 0;
};

}  // namespace quorlin
