// The mouse as a terminal reports it, turned into the polled state of a
// mouse driver. A press that is released again before the next poll is
// shown to that poll, where it happened, so a quick click between two
// polls is not lost; one that nobody was polling for can be forgotten.
#pragma once

#include <cstdint>

namespace quorlin {

class MouseLatch {
 public:
  struct State {
    int Column = 1, Row = 1;   // 1-based cell
    uint8_t Buttons = 0;       // driver bits: 0 left, 1 right, 2 middle
  };

  // A report: the pointer's cell and the buttons down after it.
  void Report(int column, int row, uint8_t buttons);
  // What a poll sees now; a latched press is shown once.
  State Poll();
  // The state as it is, without the latch.
  State Current() const { return Now_; }
  // Presses and releases no poll has seen are dropped: the next poll sees
  // the buttons as they are now.
  void Forget() { Pressed_ = 0; }
  // No button down, nothing latched (a driver reset).
  void Reset();

 private:
  State Now_;
  uint8_t Pressed_ = 0;   // buttons pressed since the last poll
  int PressColumn_ = 1, PressRow_ = 1;
};

}  // namespace quorlin
