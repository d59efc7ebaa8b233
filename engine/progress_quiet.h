// A range of progress positions that a display has nothing new to show
// for: the engine skips them without its virtual call, which would cost
// more than the rest of reporting a word.
#pragma once
#include <cstdint>

namespace quorlin {

class ProgressQuiet {
 public:
  // True while a report at position of total would change nothing shown:
  // the display sets the range of positions that look as the last one
  // drawn. Now and then one goes through all the same, so the display
  // keeps its pace of updates (and of looking at the keyboard).
  bool Quiet(int32_t position, int32_t total) {
    if (total != QuietTotal || position < QuietFrom || position >= QuietBelow) return false;
    if (--QuietLeft != 0) return true;
    QuietLeft = QuietCalls;
    return false;
  }

 protected:
  ~ProgressQuiet() = default;
  static constexpr unsigned QuietCalls = 256;
  int32_t QuietTotal = -1, QuietFrom = 0, QuietBelow = 0;
  unsigned QuietLeft = QuietCalls;
};

}  // namespace quorlin
