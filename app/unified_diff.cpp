#include "app/unified_diff.h"

#include <vector>

#include <dtl/dtl.hpp>

namespace quorlin {

namespace {

// Each line with its line end, so that a last line without one differs from
// the same text with one.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t lf = text.find('\n', from);
    const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.emplace_back(text.substr(from, end - from));
    from = end;
  }
  return lines;
}

void AddLine(std::string& out, char mark, const std::string& line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name) {
  if (before == after) return {};
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  dtl::Diff<std::string> diff(a, b);
  diff.onHuge();
  diff.compose();
  diff.composeUnifiedHunks();
  std::string out = "--- a/" + name + "\n+++ b/" + name + "\n";
  for (const dtl::uniHunk<std::pair<std::string, dtl::elemInfo>>& hunk : diff.getUniHunks()) {
    // dtl counts a side with no line as starting at 0, as diff does.
    const auto range = [](long long start, long long count) {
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
