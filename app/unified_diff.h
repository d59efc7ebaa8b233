// A unified diff of a file's text before and after formatting, as --diff
// writes it and as patch and git apply read it.
#pragma once
#include <string>
#include <string_view>

namespace quorlin {

// "--- a/NAME", "+++ b/NAME", then the hunks with three lines of context;
// empty when the texts are equal. A last line without a line end is marked
// "\ No newline at end of file". The name goes out as it is given.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name);

}  // namespace quorlin
