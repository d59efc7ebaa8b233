#include "platform/file_names.h"

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace quorlin {

namespace {

// The length of the well-formed UTF-8 character at the start of text, with
// its code point; 0 for a byte that does not start one. Overlong forms,
// surrogates and code points past U+10FFFF are not characters.
size_t DecodeCharacter(std::string_view text, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string NameToCells(std::string_view name) {
  std::string cells;
  cells.reserve(name.size());
  while (!name.empty()) {
    const uint8_t b = static_cast<uint8_t>(name[0]);
    if (b < 0x80) {
      cells.push_back(static_cast<char>(b));
      name.remove_prefix(1);
      continue;
    }
    char32_t codePoint;
    const size_t length = DecodeCharacter(name, codePoint);
    const int code = length ? UnicodeToCp437(codePoint) : -1;
    cells.push_back(static_cast<char>(code >= 0x80 ? code : NameStandIn));
    name.remove_prefix(length ? length : 1);
  }
  return cells;
}

std::string CellsToName(std::string_view cells) {
  std::string name;
  name.reserve(cells.size());
  for (char c : cells) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80)
      name.push_back(c);
    else
      AppendUtf8(name, Cp437ToUnicode(b));
  }
  return name;
}

}  // namespace quorlin
