#include "engine/source_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quorlin {

void SourceStore::AppendByte(uint8_t b) {
  const int32_t k = Length / BlockSize;
  const int32_t o = Length % BlockSize;
  if (k >= MaxBlocks) {
    ReportError(ErrorSourceTooLarge);
    return;
  }
  if (!Blocks[k]) {
    // A shortage becomes error 101, never a fatal allocation failure.
    Blocks[k].reset(new (std::nothrow) uint8_t[BlockSize]);
    if (!Blocks[k]) {
      ReportError(ErrorSourceTooLarge);
      return;
    }
  }
  Blocks[k][o] = b;
  ++Length;
}

bool SourceStore::AppendBytes(const uint8_t* p, size_t n) {
  while (n > 0) {
    const int32_t o = Length % BlockSize;
    if (o == 0 || !Blocks[Length / BlockSize]) {
      // Let the one-byte path obtain the block and report a failure.
      const int32_t before = Length;
      AppendByte(*p);
      if (Length == before) return false;
      ++p;
      --n;
      continue;
    }
    const size_t run = std::min<size_t>(n, static_cast<size_t>(BlockSize - o));
    std::memcpy(Blocks[Length / BlockSize].get() + o, p, run);
    Length += static_cast<int32_t>(run);
    p += run;
    n -= run;
  }
  return true;
}

}  // namespace quorlin
