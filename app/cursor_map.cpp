#include "app/cursor_map.h"

#include <algorithm>
#include <string>

namespace quorlin {

namespace {

struct Span {
  int64_t From, To;
};

// The comments of the text between two words, and the directives the
// printer did not place; strings never stand there.
std::vector<Span> Comments(std::string_view text, int64_t from, int64_t to) {
  std::vector<Span> spans;
  const std::string_view gap = text.substr(from, to - from);
  for (size_t i = 0; i < gap.size();) {
    size_t end = std::string_view::npos;
    if (gap[i] == '{') {
      end = gap.find('}', i + 1);
      end = end == std::string_view::npos ? gap.size() : end + 1;
    } else if (gap.compare(i, 2, "(*") == 0) {
      end = gap.find("*)", i + 2);
      end = end == std::string_view::npos ? gap.size() : end + 2;
    } else if (gap.compare(i, 2, "//") == 0) {
      end = gap.find_first_of("\r\n", i + 2);
      if (end == std::string_view::npos) end = gap.size();
    }
    if (end == std::string_view::npos) {
      ++i;
      continue;
    }
    spans.push_back({from + static_cast<int64_t>(i), from + static_cast<int64_t>(end)});
    i = end;
  }
  return spans;
}

// The divider line the layout adds before a heading: a comment of the
// output alone.
bool IsDivider(std::string_view text, Span s) {
  const std::string_view c = text.substr(s.From, s.To - s.From);
  return c.size() == 78 && c.front() == '{' && c.back() == '}' && c.find_first_not_of('=', 1) == 77;
}

// The same line and column inside a comment whose line ends and blanks
// before them may have changed; its later lines move with its first.
int64_t InComment(std::string_view source, Span s, std::string_view output, Span o, int64_t offset) {
  const auto column = [](std::string_view text, int64_t at) {
    int64_t from = at;
    while (from > 0 && text[from - 1] != '\n') --from;
    return at - from;
  };
  int64_t line = 0, lineStart = s.From;
  for (int64_t i = s.From; i < offset; ++i)
    if (source[i] == '\n') ++line, lineStart = i + 1;
  if (line == 0) return std::min(o.From + (offset - s.From), o.To);
  const int64_t wanted = std::max<int64_t>(0, offset - lineStart + column(output, o.From) - column(source, s.From));
  int64_t at = o.From;
  for (; line > 0 && at < o.To; ++at)
    if (output[at] == '\n') --line;
  int64_t end = at;
  while (end < o.To && output[end] != '\r' && output[end] != '\n') ++end;
  return std::min(at + wanted, end);
}

}  // namespace

int64_t MapCursor(std::string_view source, std::string_view output, const std::vector<WordPlace>& places,
                  int64_t offset) {
  const int64_t sourceSize = static_cast<int64_t>(source.size()), outputSize = static_cast<int64_t>(output.size());
  offset = std::clamp<int64_t>(offset, 0, sourceSize);
  if (offset == sourceSize) return outputSize;
  const size_t n = places.size();
  const size_t k = static_cast<size_t>(
      std::partition_point(places.begin(), places.end(), [&](const WordPlace& p) { return p.SourceTo <= offset; }) -
      places.begin());
  // A word's output ends where its source length says, and never past the next word.
  const auto outputEnd = [&](size_t i) {
    const int64_t limit = i + 1 < n ? places[i + 1].Output : outputSize;
    return std::min(places[i].Output + (places[i].SourceTo - places[i].SourceFrom), limit);
  };
  if (k < n && places[k].SourceFrom <= offset)
    return std::min(places[k].Output + (offset - places[k].SourceFrom), std::max(places[k].Output, outputEnd(k) - 1));

  // Between word k-1 and word k.
  const int64_t sourceFrom = k ? places[k - 1].SourceTo : 0, outputFrom = k ? outputEnd(k - 1) : 0;
  const int64_t sourceTo = k < n ? places[k].SourceFrom : sourceSize, outputTo = k < n ? places[k].Output : outputSize;
  const std::vector<Span> inSource = Comments(source, sourceFrom, sourceTo);
  std::vector<Span> inOutput = Comments(output, outputFrom, outputTo);
  if (inOutput.size() > inSource.size()) std::erase_if(inOutput, [&](Span s) { return IsDivider(output, s); });
  if (inOutput.size() == inSource.size()) {
    for (size_t i = 0; i < inSource.size(); ++i)
      if (inSource[i].From <= offset && offset < inSource[i].To)
        return InComment(source, inSource[i], output, inOutput[i], offset);
  }
  if (source.substr(sourceFrom, offset - sourceFrom).find_first_of("\r\n") != std::string_view::npos) return outputTo;
  // In the blanks after a word: as many of them as the output keeps there.
  int64_t blanks = 0;
  while (outputFrom + blanks < outputTo && (output[outputFrom + blanks] == ' ' || output[outputFrom + blanks] == '\t'))
    ++blanks;
  return outputFrom + std::min(offset - sourceFrom, blanks);
}

int64_t MapCursor(std::string_view source, const RangeFormat& format, int64_t offset) {
  offset = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(source.size()));
  int64_t shift = 0;  // how far the bytes after the parts seen so far moved
  for (const FormattedPart& p : format.Parts) {
    if (offset < p.SourceFrom) break;
    if (offset < p.SourceTo || (offset == p.SourceTo && p.SourceTo == static_cast<int64_t>(source.size()))) {
      const int64_t at = MapCursor(source, format.Whole, format.Places, offset);
      return std::clamp(at, p.OutputFrom, p.OutputTo) - p.OutputFrom + p.SourceFrom + shift;
    }
    shift += (p.OutputTo - p.OutputFrom) - (p.SourceTo - p.SourceFrom);
  }
  return offset + shift;
}

}  // namespace quorlin
