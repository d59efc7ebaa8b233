// The headless backend with a script of mouse states: each poll of the
// mouse takes the next step, running its action first (which may look at
// or change the screen between two passes of a page loop) and reporting
// its key event, if it has one.
#pragma once

#include <deque>
#include <functional>

#include "platform/headless.h"

namespace quorlin {

class ScriptedPlatform : public HeadlessPlatform {
 public:
  struct Step {
    int Column = 1, Row = 1;
    uint8_t Buttons = 0;
    std::function<void()> Action = {};
    bool HasKey = false;
    KeyEventInfo Key = {};
  };
  void ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) override {
    if (!Steps.empty()) {
      Step s = std::move(Steps.front());
      Steps.pop_front();
      if (s.Action) s.Action();
      if (s.HasKey) SetLastKeyEvent(s.Key);
      PushMouseCell(s.Column, s.Row, s.Buttons);
    }
    HeadlessPlatform::ReadMouse(x, y, buttons);
  }
  std::deque<Step> Steps;
};

}  // namespace quorlin
