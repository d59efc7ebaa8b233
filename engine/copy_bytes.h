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

}  // namespace quorlin
