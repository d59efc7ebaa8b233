/*
 * Keeps keys in a ring and hands out their codes one by one, freeing a place after a key's last
 * code.
 */
#include "platform/key_queue.h"

namespace quorlin {

bool KeyQueue::Add(const uint8_t* codes, int count) {
  if (Full() || count < 1 || count > 2) return false;
  // The next free place wraps round: head 13 with 4 keys gives (13 + 4) % 15 = 2.
  Key& key = Ring_[(Head_ + Keys_) % Capacity];
  key.Codes[0] = codes[0];
  key.Codes[1] = count == 2 ? codes[1] : 0;
  key.Count = static_cast<uint8_t>(count);
  ++Keys_;
  return true;
}

uint8_t KeyQueue::Take() {
  if (Empty()) return 0;
  const Key& key = Ring_[Head_];
  const uint8_t code = key.Codes[Taken_++];
  if (Taken_ == key.Count) {
    Taken_ = 0;
    Head_ = (Head_ + 1) % Capacity;
    --Keys_;
  }
  return code;
}

}  // namespace quorlin
