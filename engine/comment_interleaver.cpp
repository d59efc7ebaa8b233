#include "engine/comment_interleaver.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/char_classes.h"
#include "engine/formatter.h"
#include "engine/printer.h"
#include "engine/region_marker.h"
#include "engine/text_column.h"
#include "engine/white_space.h"

namespace quorlin {

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(uint8_t c) { return c == 10 || c == 13; }


// The first CR or LF from p on, or end when there is none before it.
// Sixteen bytes at a time: the zeros after the source cover a read past it.
const uint8_t* FindLineEnd(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
  for (; p < end; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(10)), _mm_cmpeq_epi8(x, _mm_set1_epi8(13)))));
    if (ends) return std::min(end, p + __builtin_ctz(ends));
  }
  return end;
#else
  while (p < end && !IsLineEnd(*p)) ++p;
  return p;
#endif
}

std::string_view Bytes(const uint8_t* from, const uint8_t* to) {
  return {reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)};
}

// Past spaces and tabs (comments are often aligned far to the right).
int32_t SkipBlanks(const uint8_t* src, int32_t pos) {
#if defined(__SSE2__)
  // Sixteen at a time: the zeros after the source stop it there.
  for (;; pos += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + pos));
    const unsigned blanks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8(9)))));
    if (blanks != 0xFFFFu) return pos + __builtin_ctz(~blanks);
  }
#else
  while (IsBlank(src[pos])) ++pos;
  return pos;
#endif
}

// Past blanks and line ends from pos: the line ends passed, CR LF one.
// The zeros after the source stop it there.
int32_t SkipCountingLineEnds(const uint8_t* src, int32_t& pos) {
  int32_t ends = 0;
  for (;; ++pos) {
    const uint8_t c = src[pos];
    if (c == 10) {
      ++ends;
    } else if (c == 13) {
      ++ends;
      if (src[pos + 1] == 10) ++pos;
    } else if (!IsBlank(c)) {
      return ends;
    }
  }
}

bool IsHeadingWord(std::string_view upper) {
  return upper == "PROCEDURE" || upper == "FUNCTION" || upper == "CONSTRUCTOR" || upper == "DESTRUCTOR" ||
         upper == "IMPLEMENTATION" || upper == "BEGIN";
}

}  // namespace

void CommentInterleaver::Start(const Formatter& engine, Printer& out) {
  engine_ = &engine;
  out_ = &out;
  nests_ = engine.NestsComments();
  commentSpans_.clear();
  commentsWrittenTo_ = 0;
  trailingFrom_ = -1;
  heldBlanks_.clear();
  heldLineEnd_ = false;
  waits_ &= Forced;
  dividerFor_ = -1;
  continuationLine_ = -1;
  lineIndent_ = -1;
  group_.clear();
  groupColumn_ = -1;
  groupNextLine_ = -1;
  groupOnLine_ = false;
}

void CommentInterleaver::NoteComments(int32_t from, int32_t to) {
  // Those already written after the word before are not written again.
  from = std::max(from, commentsWrittenTo_);
  if (from >= to) return;
  // The comments of one gap between words make one span.
  if (!commentSpans_.empty() && commentSpans_.back().From == from) {
    commentSpans_.back().To = to;
  } else {
    commentSpans_.push_back({from, to});
  }
  Set(Spans, true);
}

void CommentInterleaver::NoteLookAheadComments(int32_t from, int32_t to) {
  from = std::max(from, commentsWrittenTo_);
  if (from < to && !commentSpans_.empty() && commentSpans_.back().From == from) commentSpans_.back().To = to;
}

[[gnu::noinline]] void CommentInterleaver::WriteFromLineEnd(Piece, Piece b, Piece c) {
  // Nothing waits: every comment the scan passed since the last word placed
  // was noted, so none follows that word here, no flag changes and the
  // output is not taken; the wait for its trailing comments ends.
  trailingFrom_ = -1;
  out_->EndLine();
  size_t lead = 0;
  for (const Piece& p : {b, c}) {
    if (p.Kind == PieceKind::Word) {
      if (!out_->LineHasText() || lead > 0) LineBegun(lead);
      out_->PutText(p.Text());
      WordPlaced(engine_->ReadPos);
    } else if (p.Kind == PieceKind::Indentation || p.Kind == PieceKind::Blank) {
      if (!out_->LineHasText()) lead = p.Size;
      out_->PutBlanks(p.Text());
    } else if (p.Kind == PieceKind::LineEnd) {
      out_->EndLine();
    }
  }
}

[[gnu::noinline]] void CommentInterleaver::EndLineAfterTrailingComments() {
  WriteTrailingComments();
  if (!Is(OutputTaken)) {
    out_->EndLine();
    waits_ &= static_cast<uint8_t>(~(LineMustEnd | AfterComment));
  }
}

[[gnu::noinline]] void CommentInterleaver::WriteWhileWaiting(Piece a, Piece b, Piece c, bool line) {
  Take(a);
  Take(b);
  Take(c);
  if (!line) return;
  if (trailingFrom_ >= 0) WriteTrailingComments();
  // Comments wait for the next word: the line end waits with them, so
  // that a group that belongs to the code above can go before it.
  if (Is(Spans)) return HoldBlanks({}, true);
  ReleaseBlanks();
  PutLineEnd();
}

[[gnu::always_inline]] inline void CommentInterleaver::Take(Piece p) {
  switch (p.Kind) {
    case PieceKind::None:
      return;
    // The current word is placed even when empty.
    case PieceKind::Word:
      return PlaceWord(p.Text(), out_->LineEndIn(*engine_));
    // The rules' spacing: an indentation, a separator, or line ends.
    case PieceKind::Blank:
    case PieceKind::Indentation:
      return HoldBlanks(p.Text(), false);
    case PieceKind::LineEnd:
      if (trailingFrom_ >= 0) WriteTrailingComments();
      return HoldBlanks({}, true);
    // The rules' own text: comments wait for their word.
    case PieceKind::Divider:
      dividerFor_ = engine_->ReadPos;
      WriteGroupAbove();
      ReleaseBlanks();
      if (Is(LineMustEnd)) PutLineEnd();
      return PutText(p.Text());
  }
}

// A line end held is the printer's line end, written when it is released.
[[gnu::always_inline]] inline void CommentInterleaver::HoldBlanks(std::string_view blanks, bool lineEnd) {
  if (lineEnd) {
    heldBlanks_.push_back('\n');
    heldLineEnd_ = true;
  } else {
    heldBlanks_.append(blanks);
  }
  Set(BlanksHeld, !heldBlanks_.empty());
}

[[gnu::always_inline]] inline void CommentInterleaver::PutBlanks(std::string_view s, bool lineEnd) {
  if (s.empty() || Is(OutputTaken)) return;
  if (!lineEnd) {
    out_->PutBlanks(s);
    Set(AfterComment, false);
    return;
  }
  // The held line ends go out as the printer's line end.
  for (size_t at = 0; at < s.size();) {
    const size_t lf = s.find('\n', at);
    const size_t end = lf == std::string_view::npos ? s.size() : lf;
    out_->PutBlanks(s.substr(at, end - at));
    if (lf == std::string_view::npos) break;
    out_->EndLine();
    at = lf + 1;
  }
  Set(AfterComment, false);
  if (lineEnd) Set(LineMustEnd, false);
}

// The code's indentation before a comment on a line of its own.
[[gnu::always_inline]] inline void CommentInterleaver::PutIndentation(size_t n) {
  if (n == 0 || Is(OutputTaken)) return;
  // The printer's spaces hold 256 at a time.
  for (; n > 256; n -= 256) out_->PutIndentation(256);
  out_->PutIndentation(n);
  Set(AfterComment, false);
}

[[gnu::always_inline]] inline void CommentInterleaver::PutText(std::string_view s) {
  if (s.empty() || Is(OutputTaken)) return;
  out_->PutText(s);
  Set(AfterComment, false);
}

[[gnu::always_inline]] inline void CommentInterleaver::PutLineEnd() {
  if (Is(OutputTaken)) return;
  out_->EndLine();
  waits_ &= static_cast<uint8_t>(~(LineMustEnd | AfterComment));
}

[[gnu::always_inline]] inline void CommentInterleaver::ReleaseBlanks() {
  // Mostly none are held (then none holds a line end either).
  if (heldBlanks_.empty()) return;
  std::string_view held = heldBlanks_;
  // A line that ends with a comment takes no blanks after it: they would
  // join a "//" comment's text.
  if (Is(LineMustEnd)) held.remove_prefix(std::min(held.size(), held.find('\n')));
  PutBlanks(held, heldLineEnd_);
  DropHeldBlanks();
}

[[gnu::always_inline]] inline void CommentInterleaver::DropHeldBlanks() {
  heldBlanks_.clear();
  heldLineEnd_ = false;
  Set(BlanksHeld, false);
}

// Most comments are no mark: their first letter says so.
[[gnu::always_inline]] inline RegionMark CommentInterleaver::MarkAt(int32_t pos) {
  const uint8_t* const src = engine_->StoredBytes();
  int32_t p = pos + (src[pos] == '{' ? 1 : 2);
  while (IsBlank(src[p])) ++p;
  if ((src[p] | 0x20) != 'q') [[likely]] return RegionMark::None;
  return MarkFound(pos);
}

[[gnu::noinline]] RegionMark CommentInterleaver::MarkFound(int32_t pos) {
  const RegionMark mark = RegionMarkAt(engine_->StoredBytes(), pos, CommentEndAt(pos));
  // A mark is written on its own: no group's pad may move the region's ends.
  if (mark != RegionMark::None) EndGroup();
  return mark;
}

[[gnu::always_inline]] inline int32_t CommentInterleaver::WriteCommentAt(int32_t pos, bool brace, int32_t end,
                                                                          bool lineEnds, RegionMark mark) {
  if (mark != RegionMark::None) [[unlikely]] return WriteMark(pos, brace, end, lineEnds, mark);
  return brace ? WriteBraceComment(pos) : (WriteComment(pos, end, lineEnds), end);
}

[[gnu::noinline]] int32_t CommentInterleaver::WriteMark(int32_t pos, bool brace, int32_t end, bool lineEnds,
                                                        RegionMark mark) {
  if (mark == RegionMark::On && out_->InRegion()) {
    out_->ResumeRegion(pos);
    // That line was the formatted text's.
    continuationLine_ = -1;
  }
  const int32_t after = brace ? WriteBraceComment(pos) : (WriteComment(pos, end, lineEnds), end);
  if (mark == RegionMark::Off && !out_->InRegion() && !Is(OutputTaken)) out_->LeaveRegion(after);
  return after;
}

void CommentInterleaver::PlaceWord(std::string_view word, int32_t lineEndAt) {
  // A line end that ends the word (after an object's ancestor list) comes
  // after the comments that follow the word; one inside it is written there.
  std::string_view text = word, rest;
  if (lineEndAt >= 0) {
    // The scan's own two bytes give way to the printer's line end.
    const size_t at = std::min(word.size(), static_cast<size_t>(lineEndAt));
    text = word.substr(0, at);
    rest = word.substr(std::min(word.size(), at + 2));
    out_->LineEndWritten();
  }
  const bool endsLine = lineEndAt >= 0 && rest.empty();
  // The comments after the word before are in this word's spans.
  trailingFrom_ = -1;

  // Where a divider was written for the word, the group had its turn there.
  bool blankLine = dividerFor_ != engine_->ReadPos && WriteGroupAbove();

  // The spacing the rules wrote before the word: line ends of their own,
  // then an indentation or a separator.
  std::string_view held = heldBlanks_;
  std::string_view lineEnds, lead = held;
  if (heldLineEnd_) {
    const size_t lf = held.rfind('\n');
    lineEnds = held.substr(0, lf + 1);
    lead = held.substr(lf + 1);
    if (Is(LineMustEnd)) lineEnds.remove_prefix(std::min(lineEnds.size(), lineEnds.find('\n')));
  }
  const bool openBefore = out_->LineHasText();
  PutBlanks(lineEnds, true);
  const size_t ends = static_cast<size_t>(std::count(lineEnds.begin(), lineEnds.end(), '\n'));
  blankLine = blankLine || ends >= (openBefore ? 2u : 1u);
  const bool startsLine = !out_->LineHasText();
  const std::string_view indent = engine_->IndentText;
  const std::string_view wordIndent = lead;
  // Taken while the statement's line is the current one.
  const size_t continuation = startsLine ? 0 : ContinuationIndent();

  bool wrote = false, lineComment = false, ownLine = false;
  int32_t lastEnd = -1;
  const uint8_t* const src = engine_->StoredBytes();
  const int32_t length = engine_->Length;
  const int32_t readPos = engine_->ReadPos;
  for (const CommentSpan& span : commentSpans_) {
    // Those written before a line end after the word before are passed.
    int32_t pos = std::max(span.From, commentsWrittenTo_);
    for (;;) {
      bool lineEnd = false;
      const int32_t gapFrom = pos;
      // Only blanks and comments lie in a span: the blanks end before one.
      pos = SkipWhiteSpaceAt(src, pos, lineEnd);
      if (pos >= span.To) break;
      // The divider of an earlier run: the one just written takes its place.
      // Its end is known without a search: it holds no other "}".
      if (dividerFor_ == readPos && src[pos] == '{' && pos + 78 <= length && IsDividerInSource(pos, pos + 78)) {
        pos += 78;
        continue;
      }
      // Brace comments, nearly all, are found and written in one pass.
      const bool brace = OnePassBrace(src, pos);
      bool lineEnds = false;
      const int32_t end = brace ? pos : CommentEnd(pos, lineEnds);
      if (!brace && end == pos) break;
      // A comment that began its source line stands on a line of its own,
      // at the indentation of the code; comments after it on the same
      // source line stay on its line. Only blanks lie between a line end
      // passed and the comment.
      bool beganLine = lineEnd;
      if (!beganLine) {
        int32_t before = pos;
        while (before > 0 && IsBlank(src[before - 1])) --before;
        beganLine = before == 0 || IsLineEnd(src[before - 1]);
      }
      const RegionMark mark = MarkAt(pos);
      if (Is(LineMustEnd) || (beganLine && out_->LineHasText())) PutLineEnd();
      // A blank line above a group in the source stays, one.
      if (lineEnd && !blankLine && !out_->LineHasText()) {
        int32_t at = gapFrom;
        if (SkipCountingLineEnds(src, at) >= 2) PutLineEnd();
      }
      blankLine = false;
      if (!out_->LineHasText()) {
        // Under the trailing comment above, in the group's column.
        if (!(beganLine && groupColumn_ >= 0 && AlignOwnLine(pos)))
          PutIndentation(beganLine ? OwnLineIndent(pos, text, startsLine, continuation) : indent.size());
      } else {
        if (out_->LastWritten() != ' ') PutBlanks(" ", false);
        if (!beganLine && !Is(OutputTaken) && mark == RegionMark::None) AlignTrailing(pos);
      }
      lineComment = src[pos] == '/';
      pos = WriteCommentAt(pos, brace, end, lineEnds, mark);
      // A comment that ended its source line ends its output line.
      if (EndsSourceLine(pos)) Set(LineMustEnd, true);
      lastEnd = pos;
      ownLine |= beganLine;
      wrote = true;
    }
  }
  commentSpans_.clear();
  Set(Spans, false);
  dividerFor_ = -1;

  // A ";" follows the comment before it at once, unless a "//" ends the line.
  const bool semicolon = text.size() == 1 && text[0] == ';';
  if (semicolon && wrote && !lineComment) Set(LineMustEnd, false);
  if (text.empty() && !endsLine) {
    // The end of the source: nothing is left to place.
    if (!wrote && !Is(LineMustEnd)) PutBlanks(lead, false);
    DropHeldBlanks();
    return;
  }
  if (Is(LineMustEnd) && out_->LineHasText()) {
    PutLineEnd();
    // A blank line below an own-line group in the source stays, one.
    if (ownLine && lastEnd >= 0 && SkipCountingLineEnds(src, lastEnd) >= 2) PutLineEnd();
    // A line the comment broke inside a statement goes on one level deeper.
    // A directive keeps the code's indentation.
    const bool directive = !text.empty() && (text[0] == '{' || (text[0] == '(' && text.size() > 1 && text[1] == '*'));
    if (startsLine || directive) {
      const std::string_view at = startsLine ? wordIndent : std::string_view(indent);
      PutBlanks(at, false);
      if (!text.empty()) LineBegun(at.size());
    } else {
      PutContinuation(continuation);
      if (!text.empty()) LineBegun(continuation);
    }
  } else if (Is(AfterComment) && out_->LineHasText()) {
    if (!semicolon) PutBlanks(" ", false);
  } else {
    const bool begins = !out_->LineHasText();
    PutBlanks(lead, false);
    if (begins && !text.empty()) LineBegun(lead.size());
  }
  DropHeldBlanks();
  if (!text.empty() && !Is(OutputTaken)) {
    out_->PutPlacedWord(text);
    Set(AfterComment, false);
  }
  if (!rest.empty() && !Is(OutputTaken)) {
    out_->EndLine();
    out_->PutTextWithLineEnds(rest);
  }
  trailingFrom_ = readPos;
  if (endsLine) {
    WriteTrailingComments();
    PutLineEnd();
  }
}

void CommentInterleaver::WriteTrailingComments() {
  // The comments after the last word placed, on its source line. Many
  // words are followed by code or a line end: the writer is not called.
  const uint8_t* const src = engine_->StoredBytes();
  const int32_t pos = SkipBlanks(src, std::max(trailingFrom_, commentsWrittenTo_));
  trailingFrom_ = -1;
  if (MayOpenComment(src[pos])) WriteTrailingCommentsAt(src, pos);
}

[[gnu::noinline]] void CommentInterleaver::WriteTrailingCommentsAt(const uint8_t* src, int32_t pos) {
  for (;;) {
    bool lineEnds = false;
    if (!MayOpenComment(src[pos])) return;
    const bool brace = OnePassBrace(src, pos);
    int32_t end = brace ? pos : CommentEnd(pos, lineEnds);
    if (!brace && end == pos) return;
    const RegionMark mark = MarkAt(pos);
    if (out_->LastWritten() != ' ') PutBlanks(" ", false);
    if (!Is(OutputTaken) && mark == RegionMark::None) AlignTrailing(pos);
    end = WriteCommentAt(pos, brace, end, lineEnds, mark);
    commentsWrittenTo_ = end;
    // Mostly the line ends there.
    if (Is(LineMustEnd) || IsLineEnd(src[end])) return;
    pos = SkipBlanks(src, end);
  }
}

// The end of the comment at pos that is not in braces, or pos when none
// begins there; lineEnds is set when a line end lies inside it.
[[gnu::always_inline]] inline int32_t CommentInterleaver::CommentEnd(int32_t pos, bool& lineEnds) const {
  const uint8_t* const src = engine_->StoredBytes();
  int32_t end = pos;
  if (!engine_->SkipComment(end)) return pos;
  lineEnds = FindLineEnd(src + pos, src + end) < src + end;
  return end;
}

// The brace comment at pos written as it stands, every line end in it the
// printer's, in one pass that finds its "}" and its line ends sixteen bytes
// at a time (the zeros after the source hold neither): its end.
[[gnu::always_inline]] inline int32_t CommentInterleaver::WriteBraceComment(int32_t pos) {
  const uint8_t* const src = engine_->StoredBytes();
  const int32_t length = engine_->Length;
  if (Is(OutputTaken)) {
    // Nothing more is written: only its end is wanted.
    const void* close = std::memchr(src + pos + 1, '}', static_cast<size_t>(length - pos - 1));
    return close ? static_cast<int32_t>(static_cast<const uint8_t*>(close) - src) + 1 : length;
  }
  int32_t run = pos;  // the bytes from here on are not written yet
  for (int32_t at = pos + 1; at < length;) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('}')),
                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(10)), _mm_cmpeq_epi8(x, _mm_set1_epi8(13))))));
    if (!stops) {
      at += 16;
      continue;
    }
    const int32_t stop = at + __builtin_ctz(stops);
#else
    const uint8_t c0 = src[at];
    if (c0 != '}' && !IsLineEnd(c0)) {
      ++at;
      continue;
    }
    const int32_t stop = at;
#endif
    if (stop >= length) break;
    if (src[stop] == '}') {
      out_->PutCommentText(Bytes(src + run, src + stop + 1));
      Set(AfterComment, true);
      return stop + 1;
    }
    // At its first line end: a closed comment's lines go out together.
    if (run == pos) {
      if (const void* close = std::memchr(src + stop, '}', static_cast<size_t>(length - stop))) {
        const int32_t end = static_cast<int32_t>(static_cast<const uint8_t*>(close) - src) + 1;
        WriteCommentLines(pos, end);
        Set(AfterComment, true);
        return end;
      }
    }
    out_->PutCommentText(Bytes(src + run, src + stop));
    out_->EndLine();
    at = stop + 1;
    if (src[stop] == 13 && at < length && src[at] == 10) ++at;
    run = at;
  }
  // Unterminated, it runs to the end of the source and takes in whatever
  // would be written after it.
  if (run < length) out_->PutCommentText(Bytes(src + run, src + length));
  Set(AfterComment, true);
  Set(OutputTaken, true);
  return length;
}

[[gnu::always_inline]] inline void CommentInterleaver::WriteComment(int32_t from, int32_t to, bool lineEnds) {
  if (Is(OutputTaken) || from >= to) return;
  // Exactly as in the source, each line of it in one piece, but every line
  // end inside it is the printer's.
  const uint8_t* const src = engine_->StoredBytes();
  const uint8_t* p = src + from;
  const uint8_t* const end = src + to;
  // Unterminated, it runs to the end of the source and takes in whatever
  // would be written after it: that text stays as it is.
  const uint8_t first = src[from];
  const bool open = to >= engine_->Length && first != '/' && !ClosesAtEnd(from, to);
  if (lineEnds && !open) {
    WriteCommentLines(from, to);
  } else {
    if (lineEnds) {
      for (const uint8_t* e; (e = FindLineEnd(p, end)) < end;) {
        out_->PutCommentText(Bytes(p, e));
        out_->EndLine();
        p = e + 1;
        if (*e == 13 && p < end && *p == 10) ++p;
      }
    }
    if (p < end) out_->PutCommentText(Bytes(p, end));
  }
  Set(AfterComment, true);
  if (first == '/') Set(LineMustEnd, true);
  if (open) Set(OutputTaken, true);
}

// The amount the continuation lines of the comment in [from, to) move: as
// far as its first line moved from its source column, so that a block
// commented out keeps its shape. To the left only where every line that
// holds text has that many blank columns; else not at all.
int32_t CommentInterleaver::ContinuationShift(int32_t from, int32_t to) const {
  const uint8_t* const src = engine_->StoredBytes();
  int32_t lineStart;
  const int32_t shift = out_->Column() - SourceColumn(from, lineStart);
  if (shift >= 0) return shift;
  const uint8_t* const end = src + to;
  for (const uint8_t* e = FindLineEnd(src + from, end); e < end;) {
    const uint8_t* p = e + (*e == 13 && e + 1 < end && e[1] == 10 ? 2 : 1);
    const uint8_t* text = p;
    while (text < end && IsBlank(*text)) ++text;
    e = FindLineEnd(text, end);
    if (text < e && ColumnAfter(0, p, text) < -shift) return 0;
  }
  return shift;
}

void CommentInterleaver::WriteCommentLines(int32_t from, int32_t to) {
  const int32_t shift = ContinuationShift(from, to);
  const uint8_t* const src = engine_->StoredBytes();
  const uint8_t* const end = src + to;
  const uint8_t* e = FindLineEnd(src + from, end);
  out_->PutCommentText(Bytes(src + from, e));
  while (e < end) {
    out_->EndLine();
    const uint8_t* p = e + (*e == 13 && e + 1 < end && e[1] == 10 ? 2 : 1);
    const uint8_t* text = p;
    while (text < end && IsBlank(*text)) ++text;
    e = FindLineEnd(text, end);
    // A blank line needs no room and gets no blanks.
    if (shift != 0 && text < e) {
      PutShiftedLead(p, text, shift);
      p = text;
    }
    out_->PutCommentText(Bytes(p, e));
  }
}

// A continuation line's leading blanks in [from, to), moved by shift
// columns: spaces added after them, or taken from their end; where that
// would cut into a tab, spaces alone for the new column.
void CommentInterleaver::PutShiftedLead(const uint8_t* from, const uint8_t* to, int32_t shift) {
  const auto putSpaces = [this](int32_t n) {
    for (; n > 0; n -= 256) out_->PutIndentation(static_cast<size_t>(std::min(n, 256)));
  };
  if (shift > 0) {
    out_->PutCommentText(Bytes(from, to));
    return putSpaces(shift);
  }
  const uint8_t* spaces = to;
  while (spaces > from && spaces[-1] == ' ') --spaces;
  if (to - spaces >= -shift) return out_->PutCommentText(Bytes(from, to + shift));
  putSpaces(ColumnAfter(0, from, to) + shift);
}

// Whether the comment from `from` that runs to the source's end is closed there.
bool CommentInterleaver::ClosesAtEnd(int32_t from, int32_t to) const {
  bool closed = false;
  if (nests_) return engine_->NestedCommentEnd(from, &closed), closed;
  const uint8_t* const src = engine_->StoredBytes();
  const uint8_t last = src[to - 1];
  return src[from] == '{' ? to - from >= 2 && last == '}' : to - from >= 4 && last == ')' && src[to - 2] == '*';
}

bool CommentInterleaver::IsDividerInSource(int32_t from, int32_t to) const {
  if (to - from != 78 || engine_->At(from) != '{' || engine_->At(to - 1) != '}') return false;
  for (int32_t i = from + 1; i < to - 1; ++i)
    if (engine_->At(i) != '=') return false;
  return true;
}

bool CommentInterleaver::EndsSourceLine(int32_t end) const {
  const uint8_t* const src = engine_->StoredBytes();
  if (end >= engine_->Length) return true;
  const int32_t p = SkipBlanks(src, end);
  return p >= engine_->Length || IsLineEnd(src[p]);
}

// Tabs count to the next multiple of eight, as editors show them.
int32_t CommentInterleaver::SourceColumn(int32_t pos, int32_t& lineStart) const {
  const uint8_t* const src = engine_->StoredBytes();
  lineStart = pos;
  while (lineStart > 0 && !IsLineEnd(src[lineStart - 1])) --lineStart;
  return ColumnAfter(0, src + lineStart, src + pos);
}

// One level deeper than the statement's indentation; its further lines
// stay where the first of them went.
size_t CommentInterleaver::ContinuationIndent() {
  if (out_->LineStart() == continuationLine_) return continuationIndent_;
  return BodyIndent();
}

void CommentInterleaver::PutContinuation(size_t indent) {
  continuationLine_ = out_->Written();
  continuationIndent_ = indent;
  PutIndentation(indent);
}

size_t CommentInterleaver::BodyIndent() const { return engine_->IndentText.size() + engine_->IndentSpaces; }

// An own-line comment inside a statement goes at the statement's
// continuation; one indented into a body before its END or UNTIL keeps the
// body's indentation. Not where a region begins before the word: the
// word's source column stays, not the comment's.
size_t CommentInterleaver::OwnLineIndent(int32_t pos, std::string_view word, bool wordStartsLine,
                                         size_t continuation) const {
  if (!wordStartsLine && !word.empty()) return continuation;
  // The word placed is the scan's current one, its upper-case form at hand.
  const std::string_view upper = engine_->CurWordUpper;
  if (!word.empty() && (upper == "END" || upper == "UNTIL") && !out_->InRegion() && !RegionBeginsFrom(pos)) {
    int32_t lineStart;
    const int32_t wordStart = engine_->CurrentWordStart();
    if (SourceColumn(pos, lineStart) > SourceColumn(wordStart, lineStart)) return BodyIndent();
  }
  return engine_->IndentText.size();
}

// The end of the comment at pos, or pos when none begins there.
int32_t CommentInterleaver::CommentEndAt(int32_t pos) const {
  const uint8_t* const src = engine_->StoredBytes();
  if (OnePassBrace(src, pos)) {
    const int32_t length = engine_->Length;
    const void* close = std::memchr(src + pos + 1, '}', static_cast<size_t>(std::max(0, length - pos - 1)));
    return close ? static_cast<int32_t>(static_cast<const uint8_t*>(close) - src) + 1 : length;
  }
  bool lineEnds = false;
  return CommentEnd(pos, lineEnds);
}

// An author's ruler: 20 or more of one rule character in a row. The
// divider of an earlier run is none: the new one takes its place.
bool CommentInterleaver::IsRuler(int32_t from, int32_t to) const {
  if (IsDividerInSource(from, to)) return false;
  const uint8_t* const src = engine_->StoredBytes();
  int32_t run = 0;
  for (int32_t i = from; i < to; ++i) {
    const uint8_t c = src[i];
    const bool rule = c == '=' || c == '-' || c == '*' || c == '#' || c == '~' || c == '_' || c == '+' || c == '/';
    run = rule && i > from && src[i - 1] == c ? run + 1 : (rule ? 1 : 0);
    if (run >= 20) return true;
  }
  return false;
}

// The end of the own-line group that the comments waiting for the current
// word begin with, when it belongs to the code above: no blank line above
// it in the source, and a blank line, or a heading at the line's start,
// below it; -1 otherwise. `blankBelow`: a blank line follows it.
int32_t CommentInterleaver::GroupAboveEnd(bool& blankBelow) const {
  if (commentSpans_.size() != 1 || lineIndent_ < 0) return -1;
  const CommentSpan span = commentSpans_.front();
  const uint8_t* const src = engine_->StoredBytes();
  int32_t pos = std::max(span.From, commentsWrittenTo_);
  if (SkipCountingLineEnds(src, pos) != 1 || pos >= span.To) return -1;
  if (pos + 78 <= engine_->Length && IsDividerInSource(pos, pos + 78)) return -1;
  for (;;) {
    const int32_t end = CommentEndAt(pos);
    if (end == pos) return -1;
    int32_t next = end;
    const int32_t ends = SkipCountingLineEnds(src, next);
    blankBelow = ends >= 2;
    if (blankBelow) return end;
    if (next >= span.To) {
      // The word follows.
      const bool heading = ends == 1 && IsLineEnd(src[next - 1]) && engine_->CurrentWordStart() == next &&
                           IsHeadingWord(engine_->CurWordUpper.view());
      return heading ? end : -1;
    }
    pos = next;
  }
}

// A group that belongs to the code above goes under it, at its
// indentation, before the blank lines the rules hold; true when a blank
// line of the source was written after it.
bool CommentInterleaver::WriteGroupAbove() {
  if (commentSpans_.empty() || Is(OutputTaken)) return false;
  bool blankBelow = false;
  // The comments up to a region's "on" mark are the region's: what the rules
  // write for the word after it (a divider, blank lines) goes after it, or
  // the source's bytes would take its place.
  int32_t end = out_->InRegion() ? RegionEndInSpan(blankBelow) : -1;
  if (end < 0) {
    end = GroupAboveEnd(blankBelow);
    if (end < 0 || !(heldLineEnd_ || !out_->LineHasText())) return false;
    // Above a heading with no blank line of the rules to pass, the group
    // stays where it is.
    const size_t held = static_cast<size_t>(std::count(heldBlanks_.begin(), heldBlanks_.end(), '\n'));
    if (!blankBelow && held < (out_->LineHasText() ? 2u : 1u)) return false;
  }
  if (out_->LineHasText()) {
    PutLineEnd();
    if (heldLineEnd_) {
      // That line end was the rules' own.
      heldBlanks_.erase(0, heldBlanks_.find('\n') + 1);
      heldLineEnd_ = heldBlanks_.find('\n') != std::string::npos;
      Set(BlanksHeld, !heldBlanks_.empty());
    }
  }
  const uint8_t* const src = engine_->StoredBytes();
  for (int32_t pos = std::max(commentSpans_.front().From, commentsWrittenTo_);;) {
    const int32_t lineEnds = SkipCountingLineEnds(src, pos);
    if (pos >= end) break;
    if (lineEnds > 0 && out_->LineHasText()) PutLineEnd();
    if (!out_->LineHasText()) {
      PutIndentation(static_cast<size_t>(std::max(0, lineIndent_)));
    } else if (out_->LastWritten() != ' ') {
      PutBlanks(" ", false);
    }
    const bool brace = OnePassBrace(src, pos);
    bool inner = false;
    const int32_t to = brace ? pos : CommentEnd(pos, inner);
    pos = WriteCommentAt(pos, brace, to, inner, MarkAt(pos));
  }
  commentsWrittenTo_ = end;
  PutLineEnd();
  if (blankBelow && !heldLineEnd_) {
    PutLineEnd();
    return true;
  }
  return false;
}

// The end of the first comment with `mark` from pos up to `to`, passing
// only blanks and comments; -1 when none is there.
int32_t CommentInterleaver::MarkEndFrom(int32_t pos, int32_t to, RegionMark mark) const {
  const uint8_t* const src = engine_->StoredBytes();
  for (;;) {
    SkipCountingLineEnds(src, pos);
    if (pos >= to) return -1;
    const int32_t end = CommentEndAt(pos);
    if (end == pos) return -1;
    if (RegionMarkAt(src, pos, end) == mark) return end;
    pos = end;
  }
}

// An "off" mark among the comments from pos to the current word.
bool CommentInterleaver::RegionBeginsFrom(int32_t pos) const {
  return !commentSpans_.empty() && MarkEndFrom(pos, commentSpans_.back().To, RegionMark::Off) >= 0;
}

// The end of the region's "on" mark among the comments waiting for the
// current word; -1 when none is there. `blankBelow`: a blank line follows it.
int32_t CommentInterleaver::RegionEndInSpan(bool& blankBelow) const {
  if (commentSpans_.size() != 1) return -1;
  const CommentSpan span = commentSpans_.front();
  const int32_t end = MarkEndFrom(std::max(span.From, commentsWrittenTo_), span.To, RegionMark::On);
  if (end >= 0) {
    int32_t next = end;
    blankBelow = SkipCountingLineEnds(engine_->StoredBytes(), next) >= 2;
  }
  return end;
}

bool CommentInterleaver::RulerAboveWord() const {
  if (commentSpans_.empty()) return false;
  bool blankBelow = false;
  int32_t pos = GroupAboveEnd(blankBelow);
  if (pos < 0) pos = std::max(commentSpans_.front().From, commentsWrittenTo_);
  const uint8_t* const src = engine_->StoredBytes();
  // On a line of its own: a comment after the code above is no ruler of the heading's.
  SkipCountingLineEnds(src, pos);
  int32_t before = pos;
  while (before > 0 && IsBlank(src[before - 1])) --before;
  if ((before > 0 && !IsLineEnd(src[before - 1])) || pos >= commentSpans_.front().To) return false;
  const int32_t end = CommentEndAt(pos);
  return end > pos && IsRuler(pos, end);
}

void CommentInterleaver::Finish() {
  if (trailingFrom_ >= 0) WriteTrailingComments();
  PlaceWord({});
  EndGroup();
}

// A closed comment on one line with nothing but blanks after it there.
bool CommentInterleaver::EndsLineOnItsOwn(int32_t pos, int32_t& end) const {
  const uint8_t* const src = engine_->StoredBytes();
  const int32_t length = engine_->Length;
  if (nests_ && src[pos] != '/') {
    bool closed = false;
    end = engine_->NestedCommentEnd(pos, &closed);
    if (!closed) return false;
  } else if (src[pos] == '{') {
    const void* close = std::memchr(src + pos + 1, '}', static_cast<size_t>(length - pos - 1));
    if (!close) return false;
    end = static_cast<int32_t>(static_cast<const uint8_t*>(close) - src) + 1;
  } else {
    bool lineEnds = false;
    end = CommentEnd(pos, lineEnds);
    if (end == pos || lineEnds) return false;
    if (src[pos] == '(' && !(end - pos >= 4 && src[end - 1] == ')' && src[end - 2] == '*')) return false;
  }
  if (FindLineEnd(src + pos, src + end) < src + end) return false;
  const int32_t after = SkipBlanks(src, end);
  return after >= length || IsLineEnd(src[after]);
}

int32_t CommentInterleaver::NextLineStart(int32_t end) const {
  const uint8_t* const src = engine_->StoredBytes();
  int32_t p = SkipBlanks(src, end);
  if (src[p] == 13) ++p;
  if (src[p] == 10) ++p;
  return std::min(p, engine_->Length);
}

// Whether a comment on the source line at lineStart begins in this column:
// only then may the comment above open a group.
bool CommentInterleaver::FirstCommentAt(int32_t lineStart, int32_t column) const {
  const uint8_t* const src = engine_->StoredBytes();
  const int32_t length = engine_->Length;
  for (int32_t i = lineStart, col = 0; i < length && col <= column;) {
    const uint8_t c = src[i];
    if (IsLineEnd(c)) return false;
    const bool paren = c == '(' && src[i + 1] == '*';
    if (c == '{' || paren || (c == '/' && src[i + 1] == '/')) {
      if (col == column) return src[i + (paren ? 2 : 1)] != '$';
      // One before it on the line (a line-leading "{ 0}") is passed.
      if (c == '/') return false;
      int32_t close = i + (paren ? 2 : 1);
      if (nests_ && !(paren && src[close] == '$')) {
        bool closed = false;
        close = engine_->NestedCommentEnd(i, &closed);
        if (!closed || FindLineEnd(src + i, src + close) < src + close) return false;
      } else {
        while (close < length && !IsLineEnd(src[close]) &&
               !(paren ? src[close] == '*' && src[close + 1] == ')' : src[close] == '}'))
          ++close;
        if (close >= length || IsLineEnd(src[close])) return false;
        close += paren ? 2 : 1;
      }
      col += close - i;
      i = close;
      continue;
    }
    if (c == '\'') {
      do {
        ++i;
        ++col;
      } while (i < length && src[i] != '\'' && !IsLineEnd(src[i]));
      if (i < length && src[i] == '\'') ++i, ++col;
      continue;
    }
    col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    ++i;
  }
  return false;
}

// A trailing comment about to be written at the output's column: it joins
// the group held, or opens one when the next source line's comment shares
// its source column.
void CommentInterleaver::AlignTrailing(int32_t pos) {
  int32_t end = pos, lineStart;
  // Any other comment leaves the group to the line end.
  if (!EndsLineOnItsOwn(pos, end)) return;
  // Mostly the next line holds no comment: the columns are not counted.
  const uint8_t* const src = engine_->StoredBytes();
  const int32_t next = NextLineStart(end);
  const uint8_t* const nextEnd = FindLineEnd(src + next, src + engine_->Length);
  const size_t n = static_cast<size_t>(nextEnd - (src + next));
  // A "(" or "/" alone opens nothing: code lines are full of them.
  const auto opens = [&](uint8_t c, uint8_t second) {
    for (const uint8_t* p = src + next; (p = static_cast<const uint8_t*>(std::memchr(p, c, nextEnd - p)));) {
      if (p + 1 < nextEnd && p[1] == second) return true;
      ++p;
    }
    return false;
  };
  const bool mayOpen = std::memchr(src + next, '{', n) || opens('(', '*') || opens('/', '/');
  if ((groupColumn_ < 0 && !mayOpen) || out_->Column() > AlignLimit) return;
  const int32_t column = SourceColumn(pos, lineStart);
  if (groupColumn_ >= 0) {
    if (column == groupColumn_ && lineStart == groupNextLine_ && !groupOnLine_) return JoinGroup(end, true);
    EndGroup();
  }
  if (!mayOpen || !FirstCommentAt(next, column)) return;
  out_->Hold();
  groupColumn_ = column;
  JoinGroup(end, true);
}

// An own-line comment on the source line after the group's last, in its
// column: it goes under it.
bool CommentInterleaver::AlignOwnLine(int32_t pos) {
  int32_t end = pos, lineStart;
  if (!groupOnLine_ && EndsLineOnItsOwn(pos, end) && SourceColumn(pos, lineStart) == groupColumn_ &&
      lineStart == groupNextLine_) {
    JoinGroup(end, false);
    return true;
  }
  return false;
}

void CommentInterleaver::JoinGroup(int32_t end, bool trailing) {
  group_.push_back({out_->Written(), out_->Column(), trailing});
  groupNextLine_ = NextLineStart(end);
  groupOnLine_ = true;
}

// A line without a comment of the group ends it.
void CommentInterleaver::HeldLineEnd() {
  if (groupOnLine_) {
    groupOnLine_ = false;
  } else {
    EndGroup();
  }
}

// Two trailing comments or more take the widest code's column, or their
// source column if that is wider (and within the limit); one alone stays
// after its code, and the comments under it go there.
void CommentInterleaver::EndGroup() {
  if (groupColumn_ < 0) return;
  int32_t trailing = 0, widest = 0;
  for (const GroupComment& g : group_) {
    if (!g.Trailing) continue;
    ++trailing;
    widest = std::max(widest, g.Column);
  }
  const int32_t column =
      trailing >= 2 ? std::max(widest, groupColumn_ <= AlignLimit ? groupColumn_ : 0) : group_.front().Column;
  std::vector<Printer::Pad> pads;
  for (const GroupComment& g : group_)
    if (column > g.Column) pads.push_back({g.At, column - g.Column});
  int64_t shift = 0;
  for (const Printer::Pad& p : pads)
    if (p.At < continuationLine_) shift += p.Blanks;
  if (continuationLine_ >= 0) continuationLine_ += shift;
  group_.clear();
  groupColumn_ = -1;
  groupOnLine_ = false;
  out_->Release(pads);
}

}  // namespace quorlin
