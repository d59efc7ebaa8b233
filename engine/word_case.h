// The word case rules, inline in the scan that applies them to every word.
#pragma once
#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

// out := the n bytes at text in lower case, eight bytes at a time.
inline void AssignLower(WordText& out, const char* text, size_t n) {
  if (n <= 16) {
    uint64_t first, last;
    ConvertSixteen<false>(out.ResizeSmall(n), text, n, first, last);
  } else {
    ConvertEights<LowerEight>(out.Resize(n), text, n);
  }
}

[[gnu::always_inline]] inline void Formatter::RespellInto(WordText& out, const char* text, const char* upper,
                                                           size_t size, uint64_t first, uint64_t last, bool name,
                                                           int8_t& kind) {
  const uint32_t hash = MixWordHash(first, last, size);
  // Written once, in its final case.
  if (const int n = KeywordTable->FindGroups(upper, size, first, last, hash, KeywordCount, kind)) {
    switch (KeywordCase) {
      case 0: {
        const std::string_view e = KeywordTable->Entry(n);
        out.AssignPadded(e.data(), e.size());
        break;
      }
      case 1: out.AssignPadded(upper, size); break;
      case 2: AssignLower(out, text, size); break;
      default: out.AssignPadded(text, size); break;
    }
  } else if (name) {
    switch (IdentifierCase) {
      case 0: {
        // Lower case but the first letter, or the character after a first
        // that is none: that one as in the upper-case form.
        if (size <= 16) {
          StandardizeSixteen(out.ResizeSmall(size), upper);
          break;
        }
        AssignLower(out, text, size);
        const bool letter = static_cast<uint8_t>(upper[0] - 'A') < 26;
        const size_t at = letter ? 0 : 1;
        if (at < size) out[at] = upper[at];
        break;
      }
      case 1: out.AssignPadded(upper, size); break;
      case 2: AssignLower(out, text, size); break;
      default: out.AssignPadded(text, size); break;
    }
  } else {
    out.AssignPadded(text, size);
  }
}

}  // namespace quorlin
