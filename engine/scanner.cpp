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
bool IsExponentStart(std::string_view run) {
  if (run.size() < 2 || (run.back() != 'E' && run.back() != 'e')) return false;
  for (size_t i = 0; i + 1 < run.size(); ++i)
    if (!IsDigit(static_cast<uint8_t>(run[i]))) return false;
  return true;
}
}  // namespace

// The first index from pos on whose byte fails the test (Length at the end).
template <class Test>
int32_t Formatter::SpanWhile(int32_t pos, Test test) const {
  const uint8_t* const src = Data();
  while (pos < Length && test(src[pos])) ++pos;
  return pos;
}

// The index of the first byte c at or after pos, or Length.
int32_t Formatter::FindByte(int32_t pos, uint8_t c) const {
  if (pos >= Length) return Length;
  const uint8_t* const src = Data();
  const void* hit = std::memchr(src + pos, c, static_cast<size_t>(Length - pos));
  return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - src) : Length;
}

void Formatter::AppendSource(WordText& to, int32_t from, int32_t end) const {
  to.append(reinterpret_cast<const char*>(Data() + from), static_cast<size_t>(end - from));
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

// Inlined: one call per identifier costs as much as a short run.
[[gnu::always_inline]] inline void Formatter::ScanIdentifierRun() {
  const uint8_t* const src = Data();
  // "^[" "^\" "^]" are control characters, not dereferences, where a caret
  // cannot follow an operand.
  bool controlCarets = false;
  const uint8_t first = src[ReadPos];
  if (first == '^' || first == '#') {
    size_t n = PrevWord.size();
    while (n > 0 && (PrevWord[n - 1] == ' ' || IsLineEnd(static_cast<uint8_t>(PrevWord[n - 1])))) --n;
    const uint8_t p = n ? static_cast<uint8_t>(PrevWord[n - 1]) : 0;
    controlCarets = !(IsIdentifierChar(p) || p == ')' || p == ']');
  }
  for (;;) {
    // The zeros after the source end the run there.
    int32_t end = ReadPos;
    while (IsIdentifierChar(src[end])) ++end;
    CurWord.append(reinterpret_cast<const char*>(src + ReadPos), static_cast<size_t>(end - ReadPos));
    ReadPos = end;
    const uint8_t c = src[end];
    if (controlCarets && CurWord.back() == '^' && (c == '[' || c == '\\' || c == ']')) {
      CurWord.push_back(static_cast<char>(c));
      ++ReadPos;
    } else if ((c == '+' || c == '-') && IsDigit(src[end + 1]) && IsExponentStart(CurWord)) {
      CurWord.push_back(static_cast<char>(c));
      ++ReadPos;
    } else {
      return;
    }
  }
}

void Formatter::ScanOperatorRun() {
  const uint8_t* const src = Data();
  while (!AtEndOfSource()) {
    const uint8_t c = src[ReadPos];
    if (IsIdentifierChar(c) || IsWhiteSpace(c) || c == '{' || IsQuote(c) || c == ';') return;
    const uint8_t after = src[ReadPos + 1];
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
  PrevWord = CurWord;
  CurWord.clear();
  if (InParens) WordInParens = 1;
  BreakBeforeWord = false;
  const uint8_t* const src = Data();
  const int32_t afterPrevious = ReadPos;
  for (;;) {
    // Most words follow none or one blank; indentation is long runs of
    // blanks, passed eight at a time. The zeros after the source end it.
    int32_t pos = ReadPos;
    for (;;) {
      const uint8_t w = src[pos];
      if (w == ' ') {
        uint64_t eight;
        std::memcpy(&eight, src + pos, 8);
        pos += eight == 0x2020202020202020ull ? 8 : 1;
      } else if (IsWhiteSpace(w)) {
        BreakBeforeWord |= IsLineEnd(w);
        ++pos;
      } else {
        break;
      }
    }
    ReadPos = pos;
    WordTouchesPrevious = pos == afterPrevious;
    const uint8_t c = src[pos];
    if (IsIdentifierChar(c)) {
      ScanIdentifierRun();
      break;
    }
    const uint8_t next = src[pos + 1];
    if (c == ';') {
      CurWord.push_back(';');
      ++ReadPos;
    } else if (IsQuote(c)) {
      // Up to the next quote of the same kind, line ends included.
      const int32_t end = std::min(Length, FindByte(ReadPos + 1, c) + 1);
      AppendSource(CurWord, ReadPos, end);
      ReadPos = end;
    } else if (c == '{' && next == '$') {
      const int32_t end = std::min(Length, FindByte(ReadPos + 1, '}') + 1);
      AppendSource(CurWord, ReadPos, end);
      ReadPos = end;
    } else if (c == '(' && next == '*' && src[pos + 2] == '$') {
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
    } else {
      ScanOperatorRun();
    }
    if (!CurWord.empty() || AtEndOfSource()) break;
  }
  // The upper-case form, its hash from a few loads of it, then the word as
  // written.
  const size_t n = CurWord.size();
  char* upper = CurWordUpper.Resize(n);
  const char* raw = CurWord.data();
  for (size_t i = 0; i < n; ++i) upper[i] = static_cast<char>(UpperTable[static_cast<uint8_t>(raw[i])]);
  curUpperHash_ = WordHash(CurWordUpper);
  RespellInto(WordOut, CurWord, CurWordUpper, curUpperHash_);
  ReportProgress();
}

const WordText& Formatter::PeekWord() {
  savedCurWord_ = CurWord;
  savedPrevWord_ = PrevWord;
  savedWordOut_ = WordOut;
  savedCurWordUpper_ = CurWordUpper;
  const uint32_t savedHash = curUpperHash_;
  const int32_t savedReadPos = ReadPos;
  const bool savedBreak = BreakBeforeWord;
  const bool savedTouches = WordTouchesPrevious;
  const int32_t savedDepth = parenDepth_;

  ScanWord();
  NextWordUpper = CurWordUpper;
  peekResult_ = CurWord;

  CurWord = savedCurWord_;
  PrevWord = savedPrevWord_;
  WordOut = savedWordOut_;
  CurWordUpper = savedCurWordUpper_;
  curUpperHash_ = savedHash;
  ReadPos = savedReadPos;
  BreakBeforeWord = savedBreak;
  WordTouchesPrevious = savedTouches;
  // The word is counted when it is really scanned.
  parenDepth_ = savedDepth;
  return peekResult_;
}

uint8_t Formatter::PeekChar() {
  const WordText& w = PeekWord();
  return w.empty() ? 0 : static_cast<uint8_t>(w[0]);
}

}  // namespace quorlin
