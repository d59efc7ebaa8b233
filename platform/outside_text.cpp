#include "platform/outside_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace quorlin {

namespace {

// Length of the well-formed sequence of a printable character at the start
// of text, or 0.
size_t PrintableSequence(std::string_view text) {
  const uint8_t lead = static_cast<uint8_t>(text[0]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  char32_t cp = 0;
  const size_t length = DecodeUtf8(text, cp);
  if (cp < 0xA0) return 0;  // the C1 controls, and no character at all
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
