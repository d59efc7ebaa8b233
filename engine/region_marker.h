// The comments that mark a region the formatter leaves alone:
// "{ quorlin: off }" up to "{ quorlin: on }", also in "(* *)" and after
// "//", in any letter case, with blanks where a reader may put them.
#pragma once
#include <cstdint>

namespace quorlin {

enum class RegionMark : uint8_t { None, Off, On };

// The mark of the comment that opens at `pos` and ends at `end` (past its
// closer; for "//" at its line end) in the source `src`.
RegionMark RegionMarkAt(const uint8_t* src, int32_t pos, int32_t end);

}  // namespace quorlin
