#include "app/range_format.h"

#include <algorithm>
#include <cstdlib>

#include "app/memory_format.h"
#include "engine/token_check.h"

namespace quorlin {

namespace {

// Where the line holding `at` begins; a lone CR ends a line as LF does.
int64_t LineStart(std::string_view text, int64_t at) {
  while (at > 0 && text[at - 1] != '\n' &&
         !(text[at - 1] == '\r' && (static_cast<size_t>(at) == text.size() || text[at] != '\n')))
    --at;
  return at;
}

// Where the line holding `at` ends, its line end included.
int64_t LineEndAfter(std::string_view text, int64_t at) {
  const size_t lf = text.find('\n', at);
  return lf == std::string_view::npos ? static_cast<int64_t>(text.size()) : static_cast<int64_t>(lf + 1);
}

// The cuts between words: cut k lies before word k. It is a place to cut
// where both texts start a line there and word k-1 lies wholly before that
// line on both sides.
class Cuts {
 public:
  Cuts(std::string_view source, std::string_view output, const std::vector<WordPlace>& places)
      : source_(source), output_(output), places_(places) {}
  size_t Count() const { return places_.size(); }
  int64_t Source(size_t k) const {
    return k == 0                ? 0
           : k == places_.size() ? static_cast<int64_t>(source_.size())
                                 : LineStart(source_, places_[k].SourceFrom);
  }
  int64_t Output(size_t k) const {
    return k == 0                ? 0
           : k == places_.size() ? static_cast<int64_t>(output_.size())
                                 : LineStart(output_, places_[k].Output);
  }
  bool Valid(size_t k) const {
    if (k == 0 || k == places_.size()) return true;
    return Source(k) >= places_[k - 1].SourceTo && Output(k) > places_[k - 1].Output;
  }
  size_t Before(size_t k) const {
    while (k > 0 && !Valid(k)) --k;
    return k;
  }
  size_t After(size_t k) const {
    while (k < places_.size() && !Valid(k)) ++k;
    return k;
  }

 private:
  std::string_view source_, output_;
  const std::vector<WordPlace>& places_;
};

struct CutPair {
  size_t First, Last;
};

std::string Spliced(std::string_view source, std::string_view output, const Cuts& cuts,
                    const std::vector<CutPair>& pairs, std::vector<FormattedPart>& parts) {
  std::string text;
  parts.clear();
  int64_t at = 0;
  for (const CutPair& p : pairs) {
    const FormattedPart part{cuts.Source(p.First), cuts.Source(p.Last), cuts.Output(p.First), cuts.Output(p.Last)};
    text += source.substr(at, part.SourceFrom - at);
    text += output.substr(part.OutputFrom, part.OutputTo - part.OutputFrom);
    at = part.SourceTo;
    parts.push_back(part);
  }
  text += source.substr(at);
  return text;
}

// Overlapping or touching pairs made one.
void Merge(std::vector<CutPair>& pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const CutPair& a, const CutPair& b) { return a.First < b.First; });
  std::vector<CutPair> merged;
  for (const CutPair& p : pairs) {
    if (!merged.empty() && p.First <= merged.back().Last) {
      merged.back().Last = std::max(merged.back().Last, p.Last);
    } else {
      merged.push_back(p);
    }
  }
  pairs = std::move(merged);
}

}  // namespace

ByteRange SourceLines(std::string_view source, int64_t first, int64_t last) {
  int64_t line = 1, at = 0, from = -1;
  const int64_t size = static_cast<int64_t>(source.size());
  while (at < size) {
    if (line == first) from = at;
    if (line == last + 1) break;
    at = LineEndAfter(source, at);
    ++line;
  }
  if (from < 0) from = size;
  return {from, std::max(from, at)};
}

void SpliceRanges(std::string_view source, const std::vector<ByteRange>& ranges, const FormatSettings& settings,
                  bool verify, RangeFormat& result) {
  const std::vector<WordPlace>& places = result.Places;
  const Cuts cuts(source, result.Whole, places);
  std::vector<CutPair> pairs;
  for (const ByteRange& r : ranges) {
    // Whole lines: from the start of the first to the end of the last.
    const int64_t from = LineStart(source, std::clamp<int64_t>(r.From, 0, source.size()));
    const int64_t last = std::clamp<int64_t>(r.To > r.From ? r.To - 1 : r.From, 0, source.size());
    const int64_t to = LineEndAfter(source, last);
    // The words that touch those bytes.
    const auto first =
        std::partition_point(places.begin(), places.end(), [&](const WordPlace& p) { return p.SourceTo <= from; });
    const auto end = std::partition_point(first, places.end(), [&](const WordPlace& p) { return p.SourceFrom < to; });
    if (first == end) continue;
    pairs.push_back({cuts.Before(static_cast<size_t>(first - places.begin())),
                     cuts.After(static_cast<size_t>(end - places.begin()))});
  }
  Merge(pairs);
  result.Text = Spliced(source, result.Whole, cuts, pairs, result.Parts);
  // A comment the layout moved across a cut would be lost or doubled there:
  // the cut nearest to where the tokens part moves out until they agree, at
  // the worst to the whole text.
  for (int tries = 0; verify && !pairs.empty(); ++tries) {
    const TokenCheck check = CheckTokens(source, result.Text, settings.KeepComments != 0, IsObjectPascal(result.Dialect),
                                         NestsComments(result.Dialect));
    if (check.Same) break;
    if (tries >= 16) {
      // The whole text was checked when it was made.
      pairs = {{0, cuts.Count()}};
      result.Text = Spliced(source, result.Whole, cuts, pairs, result.Parts);
      break;
    } else {
      const int64_t at = SourceLines(source, check.SourceLine, check.SourceLine).From;
      CutPair* nearest = &pairs.front();
      bool first = true;
      int64_t distance = -1;
      for (CutPair& p : pairs) {
        for (const bool isFirst : {true, false}) {
          const int64_t d = std::abs(cuts.Source(isFirst ? p.First : p.Last) - at);
          if (distance < 0 || d < distance) distance = d, nearest = &p, first = isFirst;
        }
      }
      if (first) {
        nearest->First = nearest->First > 0 ? cuts.Before(nearest->First - 1) : 0;
      } else {
        nearest->Last = nearest->Last < cuts.Count() ? cuts.After(nearest->Last + 1) : cuts.Count();
      }
    }
    Merge(pairs);
    result.Text = Spliced(source, result.Whole, cuts, pairs, result.Parts);
  }
}

std::vector<ByteEdit> AlignedEdits(std::string_view source, std::string_view output,
                                   const std::vector<WordPlace>& places, const FormattedPart& part) {
  const Cuts cuts(source, output, places);
  std::vector<ByteEdit> edits;
  int64_t sourceAt = part.SourceFrom, outputAt = part.OutputFrom;
  const auto diff = [&](int64_t sourceTo, int64_t outputTo) {
    const auto piece =
        LineEdits(source.substr(sourceAt, sourceTo - sourceAt), output.substr(outputAt, outputTo - outputAt), sourceAt);
    edits.insert(edits.end(), piece.begin(), piece.end());
    sourceAt = sourceTo;
    outputAt = outputTo;
  };
  // The first word at or after the part's start.
  size_t k =
      static_cast<size_t>(std::partition_point(places.begin(), places.end(),
                                               [&](const WordPlace& p) { return p.SourceFrom < part.SourceFrom; }) -
                          places.begin());
  for (; k < cuts.Count(); ++k) {
    if (!cuts.Valid(k)) continue;
    const int64_t s = cuts.Source(k), o = cuts.Output(k);
    if (s >= part.SourceTo || o >= part.OutputTo) break;
    if (s > sourceAt && o > outputAt) diff(s, o);
  }
  diff(part.SourceTo, part.OutputTo);
  // Pieces that meet at a line make one edit.
  std::vector<ByteEdit> joined;
  for (ByteEdit& e : edits) {
    if (!joined.empty() && joined.back().To == e.From) {
      joined.back().To = e.To;
      joined.back().Text += e.Text;
    } else {
      joined.push_back(std::move(e));
    }
  }
  return joined;
}

RangeFormat FormatRanges(std::string_view source, const WordTables& tables, const FormatSettings& settings,
                         const std::vector<ByteRange>& ranges, bool verify, std::string_view name) {
  RangeFormat result;
  MemoryFormat whole = FormatInMemory(source, tables, settings, verify, name, &result.Places);
  result.Dialect = whole.Dialect;
  result.Failure = std::move(whole.Failure);
  if (!result.Failure.empty()) return result;
  result.Whole = std::move(whole.Text);
  SpliceRanges(source, ranges, settings, verify, result);
  return result;
}

}  // namespace quorlin
