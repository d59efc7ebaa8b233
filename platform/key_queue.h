// The keyboard buffer, as the PC's BIOS kept it: room for 15 keys, an
// extended key (0 and its second code) taking one place. A key that finds
// it full is lost; the backend beeps.
#pragma once

#include <cstdint>

namespace quorlin {

class KeyQueue {
 public:
  static constexpr int Capacity = 15;

  // One key of one code, or of two for an extended key. False, keeping
  // nothing, when the buffer is full.
  bool Add(const uint8_t* codes, int count);
  bool Empty() const { return Keys_ == 0; }
  bool Full() const { return Keys_ == Capacity; }
  int Keys() const { return Keys_; }
  // The next code (0 when empty); a key leaves the buffer once its last
  // code is taken.
  uint8_t Take();
  void Clear() { Keys_ = Head_ = Taken_ = 0; }

 private:
  struct Key {
    uint8_t Codes[2];
    uint8_t Count;
  };
  Key Ring_[Capacity] = {};
  int Head_ = 0;    // the oldest key
  int Keys_ = 0;
  int Taken_ = 0;   // codes of the oldest key already handed out
};

}  // namespace quorlin
