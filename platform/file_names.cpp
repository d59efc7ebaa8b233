/*
 * Converts names one character at a time, from UTF-8 through code points to cells and the reverse
 * way. A character replaced by NameStandIn does not come back.
 */
#include "platform/file_names.h"

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace quorlin {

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
    const size_t length = DecodeUtf8(name, codePoint);
    const int code = length ? UnicodeToCp437(codePoint) : -1;
    // Codes below 80h are refused here, since CellsToName would write them as plain ASCII bytes.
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
