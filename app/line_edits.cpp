#include "app/line_edits.h"

#include <dtl/dtl.hpp>

namespace quorlin {

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t lf = text.find('\n', from);
    const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(from, end - from));
    from = end;
  }
  return lines;
}

std::vector<ByteEdit> LineEdits(std::string_view before, std::string_view after, int64_t base) {
  std::vector<ByteEdit> edits;
  if (before == after) return edits;
  std::vector<std::string_view> a = TextLines(before), b = TextLines(after);
  // The lines both texts begin and end with are no part of the diff: an
  // editor's buffer is mostly formatted already.
  size_t head = 0, tail = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  int64_t at = base;  // where the next old line starts
  for (size_t i = 0; i < head; ++i) at += static_cast<int64_t>(a[i].size());
  a = std::vector<std::string_view>(a.begin() + head, a.end() - tail);
  b = std::vector<std::string_view>(b.begin() + head, b.end() - tail);
  // Without dtl's mode for huge texts, which reserves 48 MB for every diff.
  dtl::Diff<std::string_view> diff(a, b);
  diff.compose();
  bool open = false;
  for (const auto& [line, info] : diff.getSes().getSequence()) {
    if (info.type == dtl::SES_COMMON) {
      open = false;
      at += static_cast<int64_t>(line.size());
      continue;
    }
    // Deletions and additions next to one another make one edit.
    if (!open) edits.push_back({at, at, {}});
    open = true;
    if (info.type == dtl::SES_DELETE) {
      at += static_cast<int64_t>(line.size());
      edits.back().To = at;
    } else {
      edits.back().Text += line;
    }
  }
  return edits;
}

std::string ApplyEdits(std::string_view text, const std::vector<ByteEdit>& edits) {
  std::string out;
  int64_t at = 0;
  for (const ByteEdit& e : edits) {
    out += text.substr(at, e.From - at);
    out += e.Text;
    at = e.To;
  }
  out += text.substr(at);
  return out;
}

}  // namespace quorlin
