// Formatting part of a source: the statements and declarations that touch
// the asked lines take their place in the whole formatted text, the rest
// keeps its bytes. Built on the printer's word places: the whole source is
// formatted once, and the asked range widens until it is cut at a line
// start on both sides, with no word of the range on the far side of either
// cut; the cut text must still have the source's tokens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/line_edits.h"
#include "app/settings.h"
#include "engine/word_table.h"

namespace quorlin {

// Source bytes asked for; From == To asks for the line that holds From.
struct ByteRange {
  int64_t From = 0, To = 0;
  bool operator==(const ByteRange&) const = default;
};

// One formatted part: source bytes [SourceFrom, SourceTo) became output
// bytes [OutputFrom, OutputTo) of the whole formatted text.
struct FormattedPart {
  int64_t SourceFrom = 0, SourceTo = 0, OutputFrom = 0, OutputTo = 0;
  bool operator==(const FormattedPart&) const = default;
};

struct RangeFormat {
  std::string Text;                  // the source with the parts formatted
  std::string Whole;                 // the whole formatted text
  std::vector<WordPlace> Places;     // of Whole
  std::vector<FormattedPart> Parts;  // widened, in order, apart
  std::string Failure;               // as FormatInMemory's
  uint8_t Dialect = 0;               // as FormatInMemory's
};

// Source lines First to Last (from 1) as bytes; lines end at LF. A line
// past the end stands for the end.
ByteRange SourceLines(std::string_view source, int64_t first, int64_t last);

// Formats the whole source, then puts the parts that cover the ranges back
// into the source. With verify the whole text and the result are checked.
RangeFormat FormatRanges(std::string_view source, const WordTables& tables, const FormatSettings& settings,
                         const std::vector<ByteRange>& ranges, bool verify, std::string_view name = {});

// The line edits that turn the source's bytes of `part` into the output's,
// diffed a piece at a time between the cuts inside it: the word places
// pair the lines, and no diff grows with the size of the text.
std::vector<ByteEdit> AlignedEdits(std::string_view source, std::string_view output,
                                   const std::vector<WordPlace>& places, const FormattedPart& part);

// The same from a whole formatted text and its places.
void SpliceRanges(std::string_view source, const std::vector<ByteRange>& ranges, const FormatSettings& settings,
                  bool verify, RangeFormat& result);

}  // namespace quorlin
