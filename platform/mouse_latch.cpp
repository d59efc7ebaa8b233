#include "platform/mouse_latch.h"

namespace quorlin {

void MouseLatch::Report(int column, int row, uint8_t buttons) {
  if (buttons & ~Now_.Buttons) {
    Pressed_ = buttons;
    PressColumn_ = column;
    PressRow_ = row;
  }
  Now_ = {column, row, buttons};
}

MouseLatch::State MouseLatch::Poll() {
  // Only a press that is no longer held needs the latch; one still held
  // shows in the state itself.
  const bool latched = (Pressed_ & ~Now_.Buttons) != 0;
  const State seen = latched ? State{PressColumn_, PressRow_, Pressed_} : Now_;
  Pressed_ = 0;
  return seen;
}

void MouseLatch::Reset() {
  Now_.Buttons = 0;
  Pressed_ = 0;
}

}  // namespace quorlin
