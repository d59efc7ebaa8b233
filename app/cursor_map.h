// Where a byte of the source lands in the formatted text, for an editor
// that keeps its cursor's place: inside a word it stays at the same
// character of the word, in the blanks after a word it stays after that
// word, on a later line before the next word it goes to that word's start,
// and inside a kept comment it stays at the same line and column of the
// comment.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/range_format.h"

namespace quorlin {

// An offset in the source (clamped to it) as an offset in the whole
// formatted text of which `places` are the word places.
int64_t MapCursor(std::string_view source, std::string_view output, const std::vector<WordPlace>& places,
                  int64_t offset);

// The same through a range format: outside its parts an offset keeps its
// place in the bytes that stayed.
int64_t MapCursor(std::string_view source, const RangeFormat& format, int64_t offset);

}  // namespace quorlin
