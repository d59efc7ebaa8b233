// Ordinary comments kept in the output. The rules place every word exactly
// as they do without comments; the comments are written from the source
// where the word after them is written, or right after the word they
// follow on its source line. To put a comment between the engine's line
// ends and the indentation of the word after it, the spacing that the rules
// write is held until it is known what follows it.
#include <algorithm>

#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

namespace {
bool IsLineEnd(uint8_t c) { return c == 10 || c == 13; }
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// The divider line the heading rule writes: "{", 76 "=", "}".
bool IsDivider(std::string_view s) {
  return s.size() == 78 && s.front() == '{' && s.back() == '}' &&
         s.find_first_not_of('=', 1) == s.size() - 1;
}

bool IsSpacing(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\r' && c != '\n') return false;
  return true;
}
}  // namespace

void Formatter::NoteComments(int32_t from, int32_t to) {
  // Those already written after the word before are not written again.
  from = std::max(from, commentsWrittenTo_);
  if (from < to) commentSpans_.push_back({from, to});
}

void Formatter::Put(std::string_view s) {
  if (s.empty() || outputTaken_) return;
  if (IsIdentifierChar(lastWritten_) && IsIdentifierChar(static_cast<uint8_t>(s[0]))) OutputFile->WriteChar(' ');
  OutputFile->WriteText(s);
  lastWritten_ = static_cast<uint8_t>(s.back());
  const size_t lf = s.rfind('\n');
  if (lf != std::string_view::npos) {
    lineHasText_ = false;
    lineMustEnd_ = false;
    s.remove_prefix(lf + 1);
  }
  if (!IsSpacing(s)) lineHasText_ = true;
  afterComment_ = false;
}

void Formatter::PutLineEnd() {
  if (outputTaken_) return;
  OutputFile->WriteChar(13);
  OutputFile->WriteChar(10);
  lastWritten_ = 10;
  lineHasText_ = false;
  lineMustEnd_ = false;
  afterComment_ = false;
}

void Formatter::ReleaseBlanks() {
  std::string_view held = heldBlanks_;
  // A line that ends with a comment takes no blanks after it: they would
  // join a "//" comment's text.
  if (lineMustEnd_) held.remove_prefix(std::min(held.size(), held.find_first_of("\r\n")));
  Put(held);
  heldBlanks_.clear();
}

void Formatter::EmitKeepingComments(std::string_view s) {
  if (s.data() == WordOut.data()) return PlaceWord(s);
  if (IsSpacing(s)) {
    heldBlanks_.append(s);
    return;
  }
  // The rules' own text (the divider line): comments wait for their word.
  if (IsDivider(s)) dividerWritten_ = true;
  ReleaseBlanks();
  if (lineMustEnd_) PutLineEnd();
  Put(s);
}

void Formatter::EndLineKeepingComments() {
  ReleaseBlanks();
  PutLineEnd();
}

void Formatter::PlaceWord(std::string_view word) {
  // The line end that the scanner ends a word with (after an object's
  // ancestor list) comes after the comments that follow the word.
  std::string_view text = word;
  const bool endsLine = text.ends_with("\r\n");
  if (endsLine) text.remove_suffix(2);

  // The spacing the rules wrote before the word: line ends of their own,
  // then an indentation or a separator.
  std::string_view held = heldBlanks_;
  const size_t lf = held.rfind('\n');
  std::string_view lineEnds, lead = held;
  if (lf != std::string_view::npos) {
    lineEnds = held.substr(0, lf + 1);
    lead = held.substr(lf + 1);
    if (lineMustEnd_) lineEnds.remove_prefix(std::min(lineEnds.size(), lineEnds.find_first_of("\r\n")));
  }
  Put(lineEnds);
  const bool startsLine = !lineHasText_;
  const std::string_view wordIndent = startsLine ? lead : std::string_view(IndentText);

  bool wrote = false, ownLine = false;
  for (const CommentSpan& span : commentSpans_) {
    int32_t pos = span.From;
    for (;;) {
      while (pos < span.To && IsWhiteSpace(At(pos))) ++pos;
      int32_t end = pos;
      if (pos >= span.To || !SkipComment(end)) break;
      if (dividerWritten_ && IsDividerInSource(pos, end)) {
        // The divider of an earlier run: the one just written takes its place.
        pos = end;
        continue;
      }
      // A comment that began its source line stands on a line of its own,
      // at the indentation of the code; comments after it on the same
      // source line stay on its line.
      int32_t before = pos;
      while (before > 0 && IsBlank(At(before - 1))) --before;
      const bool beganLine = before == 0 || IsLineEnd(At(before - 1));
      if (lineMustEnd_ || (beganLine && lineHasText_)) PutLineEnd();
      if (!lineHasText_) {
        Put(IndentText);
      } else if (lastWritten_ != ' ') {
        Put(" ");
      }
      WriteComment(pos, end);
      ownLine |= beganLine;
      wrote = true;
      pos = end;
    }
  }
  commentSpans_.clear();
  dividerWritten_ = false;

  if (ownLine || (wrote && startsLine)) lineMustEnd_ = true;
  if (text.empty() && !endsLine) {
    // The end of the source: nothing is left to place.
    if (!wrote && !lineMustEnd_) Put(lead);
    heldBlanks_.clear();
    return;
  }
  if (lineMustEnd_ && lineHasText_) {
    PutLineEnd();
    Put(wordIndent);
  } else {
    Put(lead.empty() && afterComment_ ? std::string_view(" ") : lead);
  }
  heldBlanks_.clear();
  Put(text);
  WriteTrailingComments();
  if (endsLine) PutLineEnd();
}

void Formatter::WriteTrailingComments() {
  // The comments after the word on its source line; a second placing of the
  // same word finds them written already.
  int32_t pos = std::max(ReadPos, commentsWrittenTo_);
  for (;;) {
    while (pos < Length && IsBlank(At(pos))) ++pos;
    int32_t end = pos;
    if (pos >= Length || !SkipComment(end)) return;
    if (lastWritten_ != ' ') Put(" ");
    WriteComment(pos, end);
    commentsWrittenTo_ = end;
    pos = end;
    if (lineMustEnd_) return;
  }
}

void Formatter::WriteComment(int32_t from, int32_t to) {
  if (outputTaken_ || from >= to) return;
  // Exactly as in the source, but every line end inside it is CR LF.
  int32_t pos = from;
  for (;;) {
    int32_t run = pos;
    while (run < to && !IsLineEnd(At(run))) ++run;
    while (pos < run) {
      const int32_t o = pos & (BlockSize - 1);
      const int32_t n = std::min(run - pos, BlockSize - o);
      OutputFile->WriteText(
          std::string_view(reinterpret_cast<const char*>(Blocks[pos >> 10].get() + o), static_cast<size_t>(n)));
      pos += n;
    }
    if (pos >= to) break;
    pos += At(pos) == 13 && pos + 1 < to && At(pos + 1) == 10 ? 2 : 1;
    OutputFile->WriteChar(13);
    OutputFile->WriteChar(10);
  }
  lastWritten_ = IsLineEnd(At(to - 1)) ? 10 : At(to - 1);
  lineHasText_ = true;
  afterComment_ = true;
  const uint8_t first = At(from);
  if (first == '/') lineMustEnd_ = true;
  // Unterminated, it runs to the end of the source and takes in whatever
  // would be written after it.
  const bool closed = first == '/' || (first == '{' ? to - from >= 2 && At(to - 1) == '}'
                                                    : to - from >= 4 && At(to - 1) == ')' && At(to - 2) == '*');
  if (to >= Length && !closed) outputTaken_ = true;
}

bool Formatter::IsDividerInSource(int32_t from, int32_t to) const {
  if (to - from != 78 || At(from) != '{' || At(to - 1) != '}') return false;
  for (int32_t i = from + 1; i < to - 1; ++i)
    if (At(i) != '=') return false;
  return true;
}

void Formatter::FinishKeptComments() { PlaceWord({}); }

}  // namespace quorlin
