// Passing white space sixteen bytes at a time, for the scanner and the
// writer of kept comments.
#pragma once
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/char_classes.h"

namespace quorlin {

// The first index from pos on whose byte is no blank, tab or line end;
// lineEnd is set when a line end is passed. The zeros after the source stop
// it there and cover a read past it.
[[gnu::always_inline]] inline int32_t SkipWhiteSpaceAt(const uint8_t* src, int32_t pos, bool& lineEnd) {
#if defined(__SSE2__)
  for (;; pos += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + pos));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(10)), _mm_cmpeq_epi8(x, _mm_set1_epi8(13)));
    const __m128i white =
        _mm_or_si128(ends, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8(9))));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xFFFFu;
    const unsigned lineEnds = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (other) {
      if (lineEnds & ((other & (0u - other)) - 1)) lineEnd = true;
      return pos + __builtin_ctz(other);
    }
    if (lineEnds) lineEnd = true;
  }
#else
  for (; IsWhiteSpace(src[pos]); ++pos) {
    if (src[pos] == 10 || src[pos] == 13) lineEnd = true;
  }
  return pos;
#endif
}

}  // namespace quorlin
