// The smallest set of whole-line replacements that turns one text into
// another, from a line diff: an editor that applies them keeps its cursor,
// marks and undo steps on every line that did not change.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// Bytes [From, To) of the old text become Text. Edits are in order and
// never touch one another.
struct ByteEdit {
  int64_t From = 0, To = 0;
  std::string Text;
  bool operator==(const ByteEdit&) const = default;
};

// Each line of a text with its line end (LF), so that a last line without
// one differs from the same text with one; views into the text.
std::vector<std::string_view> TextLines(std::string_view text);

// The edits from `before` to `after`, their offsets moved by `base` (the
// place of `before` in a larger text). None when the texts are equal.
std::vector<ByteEdit> LineEdits(std::string_view before, std::string_view after, int64_t base = 0);

// The edits applied to a text, for the tests and the cursor's place.
std::string ApplyEdits(std::string_view text, const std::vector<ByteEdit>& edits);

}  // namespace quorlin
