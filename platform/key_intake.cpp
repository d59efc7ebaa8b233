/*
 * Keys go from Report into Waiting_, from which Queue, also run by each Take, refills Buffer_ in
 * order of arrival.
 */
#include "platform/key_intake.h"

namespace quorlin {

bool KeyIntake::Report(const PcKey& key) {
  Last_ = {key.ScanCode, key.Alt};
  if (Waiting_.size() >= MaxWaiting) return false;
  Waiting_.push_back(key);
  return true;
}

bool KeyIntake::Queue(Overflow overflow) {
  bool lost = false;
  while (!Waiting_.empty()) {
    const PcKey& key = Waiting_.front();
    if (!Buffer_.Add(key.Codes, key.CodeCount)) {
      // With 13 keys buffered and 4 waiting, Wait keeps the last 2 waiting; Lose drops them.
      if (overflow == Overflow::Wait) break;
      lost = true;
    }
    Waiting_.pop_front();
  }
  return !lost;
}

uint8_t KeyIntake::Take() {
  const uint8_t code = Buffer_.Take();
  Queue(Overflow::Wait);
  return code;
}

}  // namespace quorlin
