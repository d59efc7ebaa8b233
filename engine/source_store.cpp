#include "engine/source_store.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace quorlin {

const uint8_t SourceStore::Zeros[Padding] = {};

namespace {
// The area is written next, all of it when a reader asked for its size: its
// pages taken in one call cost less than a fault for each (a 512 KB input
// reads about 40 us sooner). Only a hint: where the system refuses it,
// the pages come on first touch as before.
void Prefault(void* p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  if (bytes < 65536) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
  (void)madvise(reinterpret_cast<void*>(from), reinterpret_cast<uintptr_t>(p) + bytes - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}
}  // namespace

bool SourceStore::Grow(size_t bytes) {
  if (bytes <= capacity_) return true;
  // Doubling keeps byte-by-byte appends cheap; a reader that knows its size
  // asks for it at once and is given exactly that.
  size_t size = std::max(bytes, std::min<size_t>(MaxLength, std::max<size_t>(4096, capacity_ * 2)));
  // A shortage becomes error 101, never a fatal allocation failure. Zeroed
  // memory of this size comes as fresh pages: nothing is written until used.
  auto* p = static_cast<uint8_t*>(std::calloc(size + Padding, 1));
  if (!p) return false;
  Prefault(p, size + Padding);
  if (Length > 0) std::memcpy(p, data_.get(), static_cast<size_t>(Length));
  data_.reset(p);
  bytes_ = p;
  capacity_ = size;
  return true;
}

uint8_t* SourceStore::Room(size_t want, size_t& room) {
  room = std::min(want, static_cast<size_t>(MaxLength - Length));
  if (room == 0 || !Grow(static_cast<size_t>(Length) + room)) {
    room = 0;
    return nullptr;
  }
  return data_.get() + Length;
}

void SourceStore::AppendByte(uint8_t b) {
  size_t room = 0;
  uint8_t* p = Room(1, room);
  if (!p) {
    ReportError(ErrorSourceTooLarge);
    return;
  }
  *p = b;
  Commit(1);
}

bool SourceStore::AppendBytes(const uint8_t* p, size_t n) {
  if (n == 0) return true;
  size_t room = 0;
  uint8_t* to = Room(n, room);
  if (to) {
    std::memcpy(to, p, room);
    Commit(room);
  }
  if (room < n) {
    ReportError(ErrorSourceTooLarge);
    return false;
  }
  return true;
}

}  // namespace quorlin
