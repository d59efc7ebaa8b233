// Keys on their way from a device into the PC's 15-key buffer. A key that
// finds the buffer full while the program is reading keys waits (a name
// pasted into a field is not cut at 15 characters); one that finds it full
// while nothing reads keys is lost, and the backend beeps.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/key_queue.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"

namespace quorlin {

class KeyIntake {
 public:
  enum class Overflow { Lose, Wait };

  // A key the device reported; the controller reports it whether or not the
  // buffer takes it. False when it was lost: too many keys wait already.
  bool Report(const PcKey& key);
  // Moves the waiting keys into the buffer as far as they fit. False when
  // one was lost.
  bool Queue(Overflow overflow);
  bool Empty() const { return Buffer_.Empty(); }
  // The next code of the buffer; the waiting keys move up behind it.
  uint8_t Take();
  KeyEventInfo LastKey() const { return Last_; }
  void ForgetLastKey() { Last_ = {}; }

 private:
  // Past this many waiting keys the new ones are lost.
  static constexpr size_t MaxWaiting = 4096;
  KeyQueue Buffer_;
  std::deque<PcKey> Waiting_;
  KeyEventInfo Last_;
};

}  // namespace quorlin
