// A copy for the few bytes of a word: up to 16 bytes in a handful of moves
// that read and write only inside both ranges, longer ones by memmove. The
// ranges may overlap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorlin {

inline void CopyBytes(char* d, const char* s, size_t n) {
  if (n > 16) {
    std::memmove(d, s, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    const char a = s[0], b = s[n / 2], c = s[n - 1];
    d[0] = a;
    d[n / 2] = b;
    d[n - 1] = c;
  }
}

// The first k bytes at p (k at most 8) as a word loaded from memory would
// hold them, zeros after them; only those bytes are read.
inline uint64_t LoadBytes(const char* p, size_t k) {
  uint64_t x = 0;
  char* d = reinterpret_cast<char*>(&x);
  if (k >= 8) {
    std::memcpy(d, p, 8);
  } else if (k >= 4) {
    std::memcpy(d, p, 4);
    std::memcpy(d + k - 4, p + k - 4, 4);
  } else if (k > 0) {
    d[0] = p[0];
    d[k / 2] = p[k / 2];
    d[k - 1] = p[k - 1];
  }
  return x;
}

}  // namespace quorlin
