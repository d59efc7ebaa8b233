#include "platform/outside_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace quorlin {

namespace {

// Length of the well-formed sequence of a printable character at the start
// of text, or 0.
size_t PrintableSequence(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  size_t length;
  char32_t cp, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0xA0) return 0;  // the C1 controls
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
