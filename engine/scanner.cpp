// Cuts the source into words: semicolons, string literals, identifier runs,
// directives and operator runs that carry their own trailing spacing.
#include <algorithm>
#include <cstring>

#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

namespace {
bool IsQuote(uint8_t c) { return c == '\'' || c == '"'; }
bool IsLineEnd(uint8_t c) { return c == 10 || c == 13; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The run so far is decimal digits followed by exactly one E: a signed
// exponent may follow (1E-5).
bool IsExponentStart(const std::string& run) {
  if (run.size() < 2 || (run.back() != 'E' && run.back() != 'e')) return false;
  for (size_t i = 0; i + 1 < run.size(); ++i)
    if (!IsDigit(static_cast<uint8_t>(run[i]))) return false;
  return true;
}
}  // namespace

// The first index from pos on whose byte fails the test (Length at the end),
// walking the blocks directly.
template <class Test>
int32_t Formatter::SpanWhile(int32_t pos, Test test) const {
  while (pos < Length) {
    const uint8_t* block = Blocks[pos >> 10].get();
    const int32_t end = std::min(Length, (pos | (BlockSize - 1)) + 1);
    while (pos < end && test(block[pos & (BlockSize - 1)])) ++pos;
    if (pos < end) return pos;
  }
  return pos;
}

// The index of the first byte c at or after pos, or Length.
int32_t Formatter::FindByte(int32_t pos, uint8_t c) const {
  while (pos < Length) {
    const uint8_t* block = Blocks[pos >> 10].get();
    const int32_t o = pos & (BlockSize - 1);
    const int32_t n = std::min(Length - pos, BlockSize - o);
    if (const void* hit = std::memchr(block + o, c, static_cast<size_t>(n)))
      return pos + static_cast<int32_t>(static_cast<const uint8_t*>(hit) - (block + o));
    pos += n;
  }
  return Length;
}

void Formatter::AppendSource(std::string& to, int32_t from, int32_t end) const {
  while (from < end) {
    const int32_t o = from & (BlockSize - 1);
    const int32_t n = std::min(end - from, BlockSize - o);
    to.append(reinterpret_cast<const char*>(Blocks[from >> 10].get() + o), static_cast<size_t>(n));
    from += n;
  }
}

// Passes over the ordinary comment at pos, if there is one; false otherwise.
// Directives are words, not comments.
bool Formatter::SkipComment(int32_t& pos) const {
  const uint8_t c = At(pos);
  const uint8_t next = At(pos + 1);
  if (c == '{' && next != '$') {
    // Up to and including the first "}".
    pos = std::min(Length, FindByte(pos + 1, '}') + 1);
    return true;
  }
  if (c == '(' && next == '*' && At(pos + 2) != '$') {
    // The "*" that closes must come after the opening "(*": "(*)" opens.
    for (int32_t close = pos + 2;; ++close) {
      close = FindByte(close, ')');
      if (close >= Length) {
        pos = Length;
        break;
      }
      if (close - 1 >= pos + 2 && At(close - 1) == '*') {
        pos = close + 1;
        break;
      }
    }
    return true;
  }
  if (c == '/' && next == '/') {
    // A line comment ends before the line end.
    pos = SpanWhile(pos, [](uint8_t b) { return !IsLineEnd(b); });
    return true;
  }
  return false;
}

uint8_t Formatter::NextWordFirstChar() const {
  int32_t pos = ReadPos;
  for (;;) {
    pos = SpanWhile(pos, IsWhiteSpace);
    if (pos >= Length) return 0;
    if (!SkipComment(pos)) return At(pos);
  }
}

void Formatter::ScanIdentifierRun() {
  // "^[" "^\" "^]" are control characters, not dereferences, where a caret
  // cannot follow an operand.
  bool controlCarets = false;
  const uint8_t first = At(ReadPos);
  if (first == '^' || first == '#') {
    size_t n = PrevWord.size();
    while (n > 0 && (PrevWord[n - 1] == ' ' || IsLineEnd(static_cast<uint8_t>(PrevWord[n - 1])))) --n;
    const uint8_t p = n ? static_cast<uint8_t>(PrevWord[n - 1]) : 0;
    controlCarets = !(IsIdentifierChar(p) || p == ')' || p == ']');
  }
  for (;;) {
    const int32_t end = SpanWhile(ReadPos, IsIdentifierChar);
    AppendSource(CurWord, ReadPos, end);
    ReadPos = end;
    if (AtEndOfSource()) return;
    const uint8_t c = At(ReadPos);
    if (controlCarets && CurWord.back() == '^' && (c == '[' || c == '\\' || c == ']')) {
      CurWord.push_back(static_cast<char>(c));
      ++ReadPos;
    } else if ((c == '+' || c == '-') && IsDigit(At(ReadPos + 1)) && IsExponentStart(CurWord)) {
      CurWord.push_back(static_cast<char>(c));
      ++ReadPos;
    } else {
      return;
    }
  }
}

void Formatter::ScanOperatorRun() {
  while (!AtEndOfSource()) {
    const uint8_t c = At(ReadPos);
    if (IsIdentifierChar(c) || IsWhiteSpace(c) || c == '{' || IsQuote(c) || c == ';') return;
    const uint8_t after = At(ReadPos + 1);
    if ((c == '(' && after == '*') || (c == '/' && after == '/')) return;
    CurWord.push_back(static_cast<char>(c));
    ++ReadPos;
    const uint8_t next = after;  // the source character after the one taken
    switch (c) {
      case '(':
        InParens = 1;
        ++parenDepth_;
        if (!IsSeparator(next)) CurWord.push_back(' ');
        break;
      case ')':
        InParens = 0;
        WordInParens = 0;
        if (parenDepth_ > 0) --parenDepth_;
        if (!IsSeparator(next)) CurWord.push_back(' ');
        if (InObjectDecl) {
          // Ends the line after an object's ancestor list.
          const uint8_t p = NextWordFirstChar();
          if (p != ':' && p != ';') {
            CurWord.append("\r\n");
            ParenBreakAdded = 1;
          }
        }
        break;
      case '>':
        if (next != '=') CurWord.push_back(' ');
        break;
      case ',':
      case '[':
      case '+':
      case '-':
      case '/':
      case '*':
      case '=':
        if (!IsSeparator(next)) CurWord.push_back(' ');
        break;
      default:
        break;
    }
  }
}

void Formatter::ScanWord() {
  std::swap(PrevWord, CurWord);
  CurWord.clear();
  if (InParens) WordInParens = 1;
  BreakBeforeWord = false;
  const int32_t afterPrevious = ReadPos;
  for (;;) {
    // Most words follow none or one blank; indentation is long runs of
    // blanks, passed eight at a time.
    while (ReadPos < Length) {
      const uint8_t* block = Blocks[ReadPos >> 10].get();
      const int32_t o = ReadPos & (BlockSize - 1);
      const uint8_t w = block[o];
      if (w == ' ') {
        uint64_t eight;
        if (o <= BlockSize - 8 && ReadPos + 8 <= Length &&
            (std::memcpy(&eight, block + o, 8), eight == 0x2020202020202020ull)) {
          ReadPos += 8;
        } else {
          ++ReadPos;
        }
      } else if (IsWhiteSpace(w)) {
        BreakBeforeWord |= IsLineEnd(w);
        ++ReadPos;
      } else {
        break;
      }
    }
    WordTouchesPrevious = ReadPos == afterPrevious;
    const uint8_t c = At(ReadPos);
    const uint8_t next = At(ReadPos + 1);
    if (c == ';') {
      CurWord.push_back(';');
      ++ReadPos;
    } else if (IsQuote(c)) {
      // Up to the next quote of the same kind, line ends included.
      const int32_t end = std::min(Length, FindByte(ReadPos + 1, c) + 1);
      AppendSource(CurWord, ReadPos, end);
      ReadPos = end;
    } else if (IsIdentifierChar(c) && !AtEndOfSource()) {
      ScanIdentifierRun();
    } else if (c == '{' && next == '$') {
      const int32_t end = std::min(Length, FindByte(ReadPos + 1, '}') + 1);
      AppendSource(CurWord, ReadPos, end);
      ReadPos = end;
    } else if (c == '(' && next == '*' && At(ReadPos + 2) == '$') {
      // Ends at the first "*)" after the opening "(*".
      int32_t close = ReadPos + 3;
      for (;; ++close) {
        close = FindByte(close, ')');
        if (close >= Length || At(close - 1) == '*') break;
      }
      const int32_t end = std::min(Length, close + 1);
      AppendSource(CurWord, ReadPos, end);
      ReadPos = end;
    } else if (!AtEndOfSource() && SkipComment(ReadPos)) {
      BreakBeforeWord = true;
      if (KeepComments) NoteComments(afterPrevious, ReadPos);
    } else {
      ScanOperatorRun();
    }
    if (!CurWord.empty() || AtEndOfSource()) break;
  }
  WordOut = CurWord;
  AssignUpperCaseAscii(CurWordUpper, WordOut);
  ApplyWordCase(WordOut, CurWordUpper);
}

const std::string& Formatter::PeekWord() {
  savedCurWord_ = CurWord;
  savedPrevWord_ = PrevWord;
  savedWordOut_ = WordOut;
  savedCurWordUpper_ = CurWordUpper;
  const int32_t savedReadPos = ReadPos;
  const bool savedBreak = BreakBeforeWord;
  const bool savedTouches = WordTouchesPrevious;
  const int32_t savedDepth = parenDepth_;
  const size_t savedSpans = commentSpans_.size();

  ScanWord();
  NextWordUpper = CurWordUpper;
  peekResult_.swap(CurWord);

  CurWord.swap(savedCurWord_);
  PrevWord.swap(savedPrevWord_);
  WordOut.swap(savedWordOut_);
  CurWordUpper.swap(savedCurWordUpper_);
  ReadPos = savedReadPos;
  BreakBeforeWord = savedBreak;
  WordTouchesPrevious = savedTouches;
  // The word is counted when it is really scanned.
  parenDepth_ = savedDepth;
  if (commentSpans_.size() != savedSpans) RestoreCommentSpans(savedSpans);
  return peekResult_;
}

uint8_t Formatter::PeekChar() {
  const std::string& w = PeekWord();
  return w.empty() ? 0 : static_cast<uint8_t>(w[0]);
}

}  // namespace quorlin
