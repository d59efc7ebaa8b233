// Columns as an editor shows them, for the continuation lines of a kept
// comment: a tab goes to the next multiple of eight, every other byte is one.
#pragma once
#include <cstdint>

namespace quorlin {

inline int32_t ColumnAfter(int32_t column, const uint8_t* p, const uint8_t* end) {
  for (; p < end; ++p) column = *p == '\t' ? (column / 8 + 1) * 8 : column + 1;
  return column;
}

}  // namespace quorlin
