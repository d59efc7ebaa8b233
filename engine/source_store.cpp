#include "engine/source_store.h"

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

}  // namespace quorlin
