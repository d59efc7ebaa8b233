#include "engine/word_text.h"

#include <algorithm>
#include <ostream>

namespace quorlin {

std::unique_ptr<char[]> WordText::Grow(size_t n) {
  const size_t size = (std::max(n, static_cast<size_t>(capacity_) * 2) + 7) & ~size_t{7};
  std::unique_ptr<char[]> bigger(new char[size]);
  std::memcpy(bigger.get(), data_, size_);
  std::swap(heap_, bigger);
  data_ = heap_.get();
  capacity_ = static_cast<uint32_t>(size);
  return bigger;
}

std::ostream& operator<<(std::ostream& os, const WordText& w) { return os << w.view(); }

}  // namespace quorlin
