// Edits from a line diff: applied to the old text they give the new one,
// and no edit touches a line that stayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/line_edits.h"

namespace quorlin {
namespace {

// Each case is checked twice: the edits must be exactly these, and applied to the old text they
// must give the new one.
TEST(LineEdits, SmallestWholeLineEdits) {
  // Offsets are bytes of Before, the end exclusive: in "one line changed" the line b is bytes 2
  // and 3, hence {2, 4}. With two places both edits count in the old text, so the second is {8,
  // 10} whatever the first puts in.
  const struct {
    const char* Name;
    std::string Before, After;
    std::vector<ByteEdit> Edits;
  } cases[] = {
      {"equal", "a\nb\n", "a\nb\n", {}},
      {"one line changed", "a\nb\nc\n", "a\nB\nc\n", {{2, 4, "B\n"}}},
      {"a line added", "a\nc\n", "a\nb\nc\n", {{2, 2, "b\n"}}},
      {"a line removed", "a\nb\nc\n", "a\nc\n", {{2, 4, ""}}},
      {"two places", "a\nb\nc\nd\ne\n", "A\nb\nc\nd\nE\n", {{0, 2, "A\n"}, {8, 10, "E\n"}}},
      {"a last line without its line end", "a\nb", "a\nb\n", {{2, 3, "b\n"}}},
      {"CR LF lines", "a\r\nb\r\n", "a\r\nB\r\n", {{3, 6, "B\r\n"}}},
      {"from nothing", "", "x\n", {{0, 0, "x\n"}}},
      {"to nothing", "x\ny\n", "", {{0, 4, ""}}},
      {"a line split in two", "a\nx := 1; y := 2;\nz\n", "a\nx := 1;\ny := 2;\nz\n", {{2, 18, "x := 1;\ny := 2;\n"}}},
  };
  for (const auto& c : cases) {
    const std::vector<ByteEdit> edits = LineEdits(c.Before, c.After);
    EXPECT_EQ(edits, c.Edits) << c.Name;
    EXPECT_EQ(ApplyEdits(c.Before, edits), c.After) << c.Name;
  }
}

TEST(LineEdits, OffsetsMoveWithTheBase) {
  // The third argument is added to both ends: bytes 2 to 4 become 102 to 104.
  const std::vector<ByteEdit> edits = LineEdits("a\nb\n", "a\nc\n", 100);
  EXPECT_EQ(edits, (std::vector<ByteEdit>{{102, 104, "c\n"}}));
}

}  // namespace
}  // namespace quorlin
