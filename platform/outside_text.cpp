#include "platform/outside_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace quorlin {

namespace {

// The marks that reorder the text around them: a terminal that honours them
// would show a name other than it is (a ".pas" moved to the front).
bool IsBidiControl(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Length of the well-formed sequence of a printable character at the start
// of text, or 0.
size_t PrintableSequence(std::string_view text) {
  const uint8_t lead = static_cast<uint8_t>(text[0]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  char32_t cp = 0;
  const size_t length = DecodeUtf8(text, cp);
  if (cp < 0xA0 || IsBidiControl(cp)) return 0;  // C1 and bidirectional controls, and no character at all
  return length;
}

}  // namespace

std::string OutsideTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t n = PrintableSequence(text);
    if (n > 0) {
      out.append(text.substr(0, n));
    } else {
      n = 1;
      AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(text[0])));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace quorlin
