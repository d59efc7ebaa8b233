// Ordinary comments kept in the output. The rules place every word exactly
// as they do without comments; a comment is written from the source where
// the word after it is written, or, when it follows a word on that word's
// source line, after that word before the next line end. To put a comment
// between the engine's line ends and the indentation of the word after it,
// the spacing the rules write is held while a comment waits.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/char_classes.h"
#include "engine/formatter.h"
#include "engine/kept_comments.h"
#include "engine/white_space.h"

namespace quorlin {

namespace {
using kept::IsDivider;
using kept::IsLineEnd;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// An ordinary comment in braces begins at pos (no directive).
bool IsBraceComment(const uint8_t* src, int32_t pos) { return src[pos] == '{' && src[pos + 1] != '$'; }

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

}  // namespace

void Formatter::NoteComments(int32_t from, int32_t to) {
  // Those already written after the word before are not written again.
  from = std::max(from, commentsWrittenTo_);
  if (from >= to) return;
  // The comments of one gap between words make one span.
  if (!commentSpans_.empty() && commentSpans_.back().From == from) {
    commentSpans_.back().To = to;
  } else {
    commentSpans_.push_back({from, to});
  }
  commentsWait_ = true;
}

void Formatter::NoteLookAheadComments(int32_t from, int32_t to) {
  from = std::max(from, commentsWrittenTo_);
  if (from < to && !commentSpans_.empty() && commentSpans_.back().From == from) commentSpans_.back().To = to;
}

void Formatter::UpdateCommentsWait() {
  commentsWait_ = !commentSpans_.empty() || lineMustEnd_ || !heldBlanks_.empty() || outputTaken_ || afterComment_;
}

// A text that begins with a line end, while nothing waits: the comments
// after the word before go first.
[[gnu::noinline]] void Formatter::WriteTextFromLineEnd(std::string_view a, std::string_view b, std::string_view c) {
  if (trailingFrom_ >= 0) WriteTrailingComments();
  if (outputTaken_) return UpdateCommentsWait();
  PutRaw(a);
  lineMustEnd_ = afterComment_ = false;
  UpdateCommentsWait();
  PutRaw(b);
  PutRaw(c);
  const char* w = WordOut.data();
  if (a.data() == w || b.data() == w || c.data() == w) WordPlaced();
}

// Out of line, so that the short paths inline in the writes stay small.
[[gnu::noinline]] void Formatter::WriteTextWhileCommentsWait(std::string_view a, std::string_view b,
                                                            std::string_view c) {
  // The current word is placed even when empty.
  for (std::string_view s : {a, b, c})
    if (!s.empty() || s.data() == WordOut.data()) EmitWhileCommentsWait(s);
  UpdateCommentsWait();
}

[[gnu::noinline]] void Formatter::EndLineAfterTrailingComments() {
  WriteTrailingComments();
  if (!outputTaken_) {
    OutputFile->WriteText("\r\n");
    lastWritten_ = 10;
    lineMustEnd_ = afterComment_ = false;
  }
  UpdateCommentsWait();
}

[[gnu::noinline]] void Formatter::WriteLineWhileCommentsWait(std::string_view a, std::string_view b) {
  for (std::string_view s : {a, b})
    if (!s.empty() || s.data() == WordOut.data()) EmitWhileCommentsWait(s);
  if (trailingFrom_ >= 0) WriteTrailingComments();
  ReleaseBlanks();
  PutLineEnd();
  UpdateCommentsWait();
}

void Formatter::EmitWhileCommentsWait(std::string_view s) {
  if (s.data() == WordOut.data()) return PlaceWord(s);
  // The rules write their spacing in pieces of blanks alone: an
  // indentation, a separator, or line ends.
  if (s[0] == ' ' || IsLineEnd(static_cast<uint8_t>(s[0]))) {
    if (s[0] != ' ' && trailingFrom_ >= 0) WriteTrailingComments();
    heldLineEnd_ |= s[0] != ' ';
    heldBlanks_.append(s);
    return;
  }
  // The rules' own text (the divider line): comments wait for their word.
  if (IsDivider(s)) dividerFor_ = ReadPos;
  ReleaseBlanks();
  if (lineMustEnd_) PutLineEnd();
  PutText(s);
}

[[gnu::always_inline]] inline void Formatter::PutBlanks(std::string_view s, bool lineEnd) {
  if (s.empty() || outputTaken_) return;
  OutputFile->WriteText(s);
  lastWritten_ = static_cast<uint8_t>(s.back());
  afterComment_ = false;
  if (lineEnd) lineMustEnd_ = false;
}

[[gnu::always_inline]] inline void Formatter::PutText(std::string_view s) {
  if (s.empty() || outputTaken_) return;
  if (IsIdentifierChar(lastWritten_) && IsIdentifierChar(static_cast<uint8_t>(s[0]))) OutputFile->WriteChar(' ');
  OutputFile->WriteText(s);
  lastWritten_ = static_cast<uint8_t>(s.back());
  afterComment_ = false;
}

[[gnu::always_inline]] inline void Formatter::PutLineEnd() {
  if (outputTaken_) return;
  OutputFile->WriteText("\r\n");
  lastWritten_ = 10;
  lineMustEnd_ = false;
  afterComment_ = false;
}

void Formatter::ReleaseBlanks() {
  // Mostly none are held (then none holds a line end either).
  if (heldBlanks_.empty()) return;
  std::string_view held = heldBlanks_;
  // A line that ends with a comment takes no blanks after it: they would
  // join a "//" comment's text.
  if (lineMustEnd_) held.remove_prefix(std::min(held.size(), held.find_first_of("\r\n")));
  PutBlanks(held, heldLineEnd_);
  DropHeldBlanks();
}

void Formatter::DropHeldBlanks() {
  heldBlanks_.clear();
  heldLineEnd_ = false;
}

// The comment at pos written, and its end: a brace comment on one line
// in one pass that finds its end and copies it.
[[gnu::always_inline]] inline int32_t Formatter::WriteCommentAt(int32_t pos, bool brace) {
  if (brace) {
    const int32_t end = CopyBraceComment(pos);
    if (end != pos) return end;
  }
  bool lineEnds = false;
  const int32_t end = CommentEnd(pos, lineEnds);
  WriteComment(pos, end, lineEnds);
  return end;
}

namespace {
// The brace comment at from copied to `to` sixteen bytes at a time while its
// "}" is searched, every line end in it written as CR LF, as WriteComment
// writes it: its length in the source, with the bytes written in written;
// 0 when it runs past the left bytes of the source or does not fit in room.
// The zeros after the source hold no "}" and cover the reads past it.
[[gnu::always_inline]] inline size_t CopyBraceCommentTo(const uint8_t* const from, size_t left, uint8_t* const to,
                                                        size_t room, size_t& written) {
#if defined(__SSE2__)
  if (room < 18) return 0;
  const uint8_t* s = from;
  const uint8_t* const sourceEnd = from + left;
  uint8_t* d = to;
  // A block, or the bytes before a line end and the CR LF, fit from d on.
  uint8_t* const last = to + room - 18;
  while (s < sourceEnd && d <= last) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x);
    const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('}')),
                                       _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(10)), _mm_cmpeq_epi8(x, _mm_set1_epi8(13))));
    const unsigned at = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (!at) {
      s += 16;
      d += 16;
      continue;
    }
    const unsigned k = static_cast<unsigned>(__builtin_ctz(at));
    const uint8_t c = s[k];
    if (c == '}') {
      written = static_cast<size_t>(d + k + 1 - to);
      return static_cast<size_t>(s + k + 1 - from);
    }
    d[k] = 13;
    d[k + 1] = 10;
    d += k + 2;
    s += k + 1;
    if (c == 13 && *s == 10) ++s;
  }
#endif
  (void)from, (void)left, (void)to, (void)room, (void)written;
  return 0;
}
}  // namespace

// The brace comment at pos copied into the output buffer's free part `to`
// (room bytes) behind the n bytes the caller put there, and all of it
// handed to the buffer; pos moves past it. False, nothing handed over,
// when the general path must take it.
[[gnu::always_inline]] inline bool Formatter::PutBraceComment(uint8_t* to, size_t room, size_t n, const uint8_t* src,
                                                              int32_t& pos) {
  size_t written = 0;
  const size_t length = CopyBraceCommentTo(src + pos, static_cast<size_t>(Length - pos), to + n, room - n, written);
  if (!length) return false;
  OutputFile->Wrote(n + written);
  pos += static_cast<int32_t>(length);
  lastWritten_ = '}';
  afterComment_ = true;
  return true;
}

// The brace comment at pos written straight into the output buffer: its
// end, or pos (nothing written) when WriteComment must take it.
[[gnu::always_inline]] inline int32_t Formatter::CopyBraceComment(int32_t pos) {
  size_t room = 0;
  uint8_t* const to = outputTaken_ ? nullptr : OutputFile->WriteSpace(room);
  if (to) PutBraceComment(to, room, 0, Data(), pos);
  return pos;
}

// A brace comment written in one piece straight into the output buffer,
// after what the general path writes before it: on a line of its own, a
// line end when the line has text and the indentation; after a word, a
// blank unless one was written. False, with nothing written, when the
// general path must take it.
[[gnu::always_inline]] inline bool Formatter::WriteBraceComment(const uint8_t* src, int32_t& pos, bool ownLine) {
  const size_t indent = IndentText.size();
  size_t room = 0;
  // The indentation goes as one block of blanks.
  uint8_t* const to = outputTaken_ || (ownLine && indent > 16) ? nullptr : OutputFile->WriteSpace(room);
  if (!to || room < 18) return false;
  size_t n = 0;
  if (!ownLine) {
    if (lastWritten_ != ' ') to[n++] = ' ';
  } else {
    if (LineHasText()) {
      to[0] = 13;
      to[1] = 10;
      n = 2;
    }
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), _mm_set1_epi8(' '));
#else
    std::memset(to + n, ' ', indent);
#endif
    n += indent;
  }
  if (!PutBraceComment(to, room, n, src, pos)) return false;
  // A line end written, or none needed.
  if (ownLine) lineMustEnd_ = false;
  return true;
}

void Formatter::PlaceWord(std::string_view word) {
  // The line end that the scanner ends a word with (after an object's
  // ancestor list) comes after the comments that follow the word.
  std::string_view text = word;
  const bool endsLine = text.ends_with("\r\n");
  if (endsLine) text.remove_suffix(2);
  // The comments after the word before are in this word's spans.
  trailingFrom_ = -1;

  // The spacing the rules wrote before the word: line ends of their own,
  // then an indentation or a separator.
  std::string_view held = heldBlanks_;
  std::string_view lineEnds, lead = held;
  if (heldLineEnd_) {
    const size_t lf = held.rfind('\n');
    lineEnds = held.substr(0, lf + 1);
    lead = held.substr(lf + 1);
    if (lineMustEnd_) lineEnds.remove_prefix(std::min(lineEnds.size(), lineEnds.find_first_of("\r\n")));
  }
  PutBlanks(lineEnds, true);
  const bool startsLine = !LineHasText();
  const std::string_view wordIndent = startsLine ? lead : std::string_view(IndentText);

  bool wrote = false, ownLine = false;
  const uint8_t* const src = Data();
  for (const CommentSpan& span : commentSpans_) {
    // Those written before a line end after the word before are passed.
    int32_t pos = std::max(span.From, commentsWrittenTo_);
    for (;;) {
      bool lineEnd = false;
      // Only blanks and comments lie in a span: the blanks end before one.
      pos = SkipWhiteSpaceAt(src, pos, lineEnd);
      if (pos >= span.To) break;
      // The divider of an earlier run: the one just written takes its place.
      // Its end is known without a search: it holds no other "}".
      if (dividerFor_ == ReadPos && src[pos] == '{' && pos + 78 <= Length && IsDividerInSource(pos, pos + 78)) {
        pos += 78;
        continue;
      }
      // A brace comment, nearly every one, is searched for its end as it
      // is written.
      const bool brace = IsBraceComment(src, pos);
      // Mostly a run of them, each on a line of its own.
      if (brace && lineEnd && (LineHasText() || !lineMustEnd_) && WriteBraceComment(src, pos, true)) {
        ownLine = wrote = true;
        continue;
      }
      if (!brace) {
        bool lineEnds = false;
        const int32_t end = CommentEnd(pos, lineEnds);
        if (end == pos) break;
      }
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
      if (lineMustEnd_ || (beganLine && LineHasText())) PutLineEnd();
      if (!LineHasText()) {
        PutBlanks(IndentText, false);
      } else if (lastWritten_ != ' ') {
        PutBlanks(" ", false);
      }
      pos = WriteCommentAt(pos, brace);
      ownLine |= beganLine;
      wrote = true;
    }
  }
  commentSpans_.clear();
  dividerFor_ = -1;

  if (ownLine || (wrote && startsLine)) lineMustEnd_ = true;
  if (text.empty() && !endsLine) {
    // The end of the source: nothing is left to place.
    if (!wrote && !lineMustEnd_) PutBlanks(lead, false);
    DropHeldBlanks();
    return;
  }
  if (lineMustEnd_ && LineHasText()) {
    PutLineEnd();
    PutBlanks(wordIndent, false);
  } else {
    PutBlanks(lead.empty() && afterComment_ ? std::string_view(" ") : lead, false);
  }
  DropHeldBlanks();
  PutText(text);
  trailingFrom_ = ReadPos;
  if (endsLine) {
    WriteTrailingComments();
    PutLineEnd();
  }
}

void Formatter::WriteTrailingComments() {
  // The comments after the last word placed, on its source line. Many
  // words are followed by code or a line end: the writer is not called.
  const uint8_t* const src = Data();
  const int32_t pos = SkipBlanks(src, std::max(trailingFrom_, commentsWrittenTo_));
  trailingFrom_ = -1;
  if (MayOpenComment(src[pos])) WriteTrailingCommentsAt(src, pos);
}

[[gnu::noinline]] void Formatter::WriteTrailingCommentsAt(const uint8_t* src, int32_t pos) {
  for (;;) {
    const bool brace = IsBraceComment(src, pos);
    int32_t end = pos;
    if (!brace || !WriteBraceComment(src, end, false)) {
      bool lineEnds = false;
      if (!brace && (!MayOpenComment(src[pos]) || CommentEnd(pos, lineEnds) == pos)) return;
      if (lastWritten_ != ' ') PutBlanks(" ", false);
      end = WriteCommentAt(pos, brace);
    }
    commentsWrittenTo_ = end;
    // Mostly the line ends there.
    if (lineMustEnd_ || IsLineEnd(src[end])) return;
    pos = SkipBlanks(src, end);
  }
}

// The end of the comment at pos, or pos when none begins there; lineEnds
// is set when a line end lies inside it. Brace comments, nearly all, are
// searched for their end and their line ends at once.
[[gnu::always_inline]] inline int32_t Formatter::CommentEnd(int32_t pos, bool& lineEnds) const {
  const uint8_t* const src = Data();
#if defined(__SSE2__)
  if (src[pos] == '{' && src[pos + 1] != '$') {
    // Sixteen bytes at a time: the zeros after the source hold no "}".
    for (int32_t at = pos + 1; at < Length; at += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
      const unsigned close = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('}'))));
      const unsigned ends = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(10)), _mm_cmpeq_epi8(x, _mm_set1_epi8(13)))));
      if (close) {
        if (ends & ((close & (0u - close)) - 1)) lineEnds = true;
        return at + __builtin_ctz(close) + 1;
      }
      if (ends) lineEnds = true;
    }
    return Length;
  }
#endif
  int32_t end = pos;
  if (!SkipComment(end)) return pos;
  lineEnds = FindLineEnd(src + pos, src + end) < src + end;
  return end;
}

[[gnu::always_inline]] inline void Formatter::WriteComment(int32_t from, int32_t to, bool lineEnds) {
  if (outputTaken_ || from >= to) return;
  // Exactly as in the source, each line of it in one piece, but every line
  // end inside it is CR LF.
  const uint8_t* const src = Data();
  const uint8_t* p = src + from;
  const uint8_t* const end = src + to;
  if (lineEnds) {
    for (const uint8_t* e; (e = FindLineEnd(p, end)) < end;) {
      OutputFile->WriteText(Bytes(p, e));
      OutputFile->WriteText("\r\n");
      p = e + 1;
      if (*e == 13 && p < end && *p == 10) ++p;
    }
  }
  if (p < end) OutputFile->WriteText(Bytes(p, end));
  const uint8_t first = src[from], last = end[-1];
  lastWritten_ = IsLineEnd(last) ? 10 : last;
  afterComment_ = true;
  if (first == '/') lineMustEnd_ = true;
  // Unterminated, it runs to the end of the source and takes in whatever
  // would be written after it.
  if (to >= Length && first != '/') {
    const bool closed = first == '{' ? to - from >= 2 && last == '}' : to - from >= 4 && last == ')' && end[-2] == '*';
    if (!closed) outputTaken_ = true;
  }
}

bool Formatter::IsDividerInSource(int32_t from, int32_t to) const {
  if (to - from != 78 || At(from) != '{' || At(to - 1) != '}') return false;
  for (int32_t i = from + 1; i < to - 1; ++i)
    if (At(i) != '=') return false;
  return true;
}

void Formatter::FinishKeptComments() {
  if (trailingFrom_ >= 0) WriteTrailingComments();
  PlaceWord({});
  UpdateCommentsWait();
}

}  // namespace quorlin
