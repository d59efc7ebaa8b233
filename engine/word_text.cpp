#include "engine/word_text.h"

#include <algorithm>
#include <ostream>

namespace quorlin {

std::unique_ptr<char[]> WordText::Grow(size_t n) {
  const size_t size = (std::max(n, static_cast<size_t>(capacity_) * 2) + 7) & ~size_t{7};
  std::unique_ptr<char[]> bigger(new char[size]);
  bigger[0] = 0;  // front() reads it even while the text is empty
  std::memcpy(bigger.get(), data_, size_);
  // The buffer replaced goes back to the caller, which frees it.
  std::unique_ptr<char[]> old(heap_);
  heap_ = bigger.release();
  data_ = heap_;
  capacity_ = static_cast<uint32_t>(size);
  return old;
}

std::ostream& operator<<(std::ostream& os, const WordText& w) { return os << w.view(); }

}  // namespace quorlin
