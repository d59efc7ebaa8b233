/*
 * Compares two texts line by line with dtl and prints its hunks as a unified diff. The lines keep
 * their LF, so a change in the last line's end alone shows up as a changed line.
 */
#include "app/unified_diff.h"

#include <vector>

#include <dtl/dtl.hpp>

#include "app/line_edits.h"

namespace quorlin {

namespace {

void AddLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  // Only a text's last line can lack its LF; the marker then also supplies the line break the
  // output needs.
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name) {
  if (before == after) return {};
  const std::vector<std::string_view> a = TextLines(before), b = TextLines(after);
  dtl::Diff<std::string_view> diff(a, b);
  diff.onHuge();
  diff.compose();
  diff.composeUnifiedHunks();
  std::string out = "--- a/" + name + "\n+++ b/" + name + "\n";
  for (const dtl::uniHunk<std::pair<std::string_view, dtl::elemInfo>>& hunk : diff.getUniHunks()) {
    // dtl counts a side with no line as starting at 0, as diff does.
    const auto range = [](long long start, long long count) {
      // Start 1 with count 0 prints "0,0", start 5 with count 1 prints "5", and with count 3
      // "5,3".
      return std::to_string(count == 0 ? start - 1 : start) + (count == 1 ? "" : "," + std::to_string(count));
    };
    out += "@@ -" + range(hunk.a, hunk.b) + " +" + range(hunk.c, hunk.d) + " @@\n";
    for (const auto* part : {&hunk.common[0], &hunk.change, &hunk.common[1]}) {
      for (const auto& [line, info] : *part) {
        AddLine(out, info.type == dtl::SES_ADD ? '+' : info.type == dtl::SES_DELETE ? '-' : ' ', line);
      }
    }
  }
  return out;
}

}  // namespace quorlin
