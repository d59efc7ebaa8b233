// Cuts the source into words: semicolons, string literals, identifier runs,
// directives and operator runs that carry their own trailing spacing.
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

// Passes over the ordinary comment at pos, if there is one; false otherwise.
// Directives are words, not comments.
bool Formatter::SkipComment(int32_t& pos) const {
  auto at = [this](int32_t i) -> uint8_t {
    return i < Length ? Blocks[i >> 10][i & (BlockSize - 1)] : 0;
  };
  const uint8_t c = at(pos);
  const uint8_t next = at(pos + 1);
  if (c == '{' && next != '$') {
    // Up to and including the first "}".
    while (pos < Length && at(pos++) != '}') {
    }
    return true;
  }
  if (c == '(' && next == '*' && at(pos + 2) != '$') {
    // The "*" that closes must come after the opening "(*": "(*)" opens.
    const int32_t start = pos;
    pos += 2;
    while (pos < Length) {
      const uint8_t taken = at(pos++);
      if (taken == ')' && pos - 2 >= start + 2 && at(pos - 2) == '*') break;
    }
    return true;
  }
  if (c == '/' && next == '/') {
    // A line comment ends before the line end.
    while (pos < Length && !IsLineEnd(at(pos))) ++pos;
    return true;
  }
  return false;
}

uint8_t Formatter::NextWordFirstChar() const {
  int32_t pos = ReadPos;
  for (;;) {
    while (pos < Length && IsWhiteSpace(Blocks[pos >> 10][pos & (BlockSize - 1)])) ++pos;
    if (pos >= Length) return 0;
    if (!SkipComment(pos)) return Blocks[pos >> 10][pos & (BlockSize - 1)];
  }
}

void Formatter::ScanIdentifierRun() {
  // "^[" "^\" "^]" are control characters, not dereferences, where a caret
  // cannot follow an operand.
  bool controlCarets = false;
  const uint8_t first = ByteAt(ReadPos);
  if (first == '^' || first == '#') {
    size_t n = PrevWord.size();
    while (n > 0 && (PrevWord[n - 1] == ' ' || IsLineEnd(static_cast<uint8_t>(PrevWord[n - 1])))) --n;
    const uint8_t p = n ? static_cast<uint8_t>(PrevWord[n - 1]) : 0;
    controlCarets = !(IsIdentifierChar(p) || p == ')' || p == ']');
  }
  while (!AtEndOfSource()) {
    const uint8_t c = ByteAt(ReadPos);
    if (IsIdentifierChar(c)) {
      CurWord.push_back(static_cast<char>(c));
      ++ReadPos;
      if (c == '^' && controlCarets && !AtEndOfSource()) {
        const uint8_t n = ByteAt(ReadPos);
        if (n == '[' || n == '\\' || n == ']') {
          CurWord.push_back(static_cast<char>(n));
          ++ReadPos;
        }
      }
    } else if ((c == '+' || c == '-') && IsDigit(ByteAt(ReadPos + 1)) && IsExponentStart(CurWord)) {
      CurWord.push_back(static_cast<char>(c));
      ++ReadPos;
    } else {
      break;
    }
  }
}

void Formatter::ScanOperatorRun() {
  while (!AtEndOfSource()) {
    const uint8_t c = ByteAt(ReadPos);
    if (IsIdentifierChar(c) || IsWhiteSpace(c) || c == '{' || IsQuote(c) || c == ';') return;
    const uint8_t after = ByteAt(ReadPos + 1);
    if ((c == '(' && after == '*') || (c == '/' && after == '/')) return;
    CurWord.push_back(static_cast<char>(c));
    ++ReadPos;
    const uint8_t next = after;  // the source character after the one taken
    switch (c) {
      case '(':
        InParens = 1;
        if (!IsSeparator(next)) CurWord.push_back(' ');
        break;
      case ')':
        InParens = 0;
        WordInParens = 0;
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
  for (;;) {
    while (!AtEndOfSource()) {
      const uint8_t w = ByteAt(ReadPos);
      if (!IsWhiteSpace(w)) break;
      if (IsLineEnd(w)) BreakBeforeWord = true;
      ++ReadPos;
    }
    const uint8_t c = ByteAt(ReadPos);
    const uint8_t next = AtEndOfSource() ? 0 : ByteAt(ReadPos + 1);
    if (c == ';') {
      CurWord.push_back(';');
      ++ReadPos;
    } else if (IsQuote(c)) {
      // Up to the next quote of the same kind, line ends included.
      do {
        CurWord.push_back(static_cast<char>(ByteAt(ReadPos)));
        ++ReadPos;
      } while (!(CurWord.size() > 1 && static_cast<uint8_t>(CurWord.back()) == c) && !AtEndOfSource());
    } else if (IsIdentifierChar(c) && !AtEndOfSource()) {
      ScanIdentifierRun();
    } else if (c == '{' && next == '$') {
      do {
        CurWord.push_back(static_cast<char>(ByteAt(ReadPos)));
        ++ReadPos;
      } while (CurWord.back() != '}' && !AtEndOfSource());
    } else if (c == '(' && next == '*' && ByteAt(ReadPos + 2) == '$') {
      // Ends at the first "*)" after the opening "(*".
      do {
        CurWord.push_back(static_cast<char>(ByteAt(ReadPos)));
        ++ReadPos;
      } while (!(CurWord.size() >= 4 && CurWord.back() == ')' && CurWord[CurWord.size() - 2] == '*') &&
               !AtEndOfSource());
    } else if (!AtEndOfSource() && SkipComment(ReadPos)) {
      BreakBeforeWord = true;
    } else {
      ScanOperatorRun();
    }
    if (!CurWord.empty() || AtEndOfSource()) break;
  }
  WordOut = CurWord;
  AssignUpperCaseAscii(CurWordUpper, WordOut);
  ApplyWordCase(WordOut);
}

const std::string& Formatter::PeekWord() {
  savedCurWord_ = CurWord;
  savedPrevWord_ = PrevWord;
  savedWordOut_ = WordOut;
  savedCurWordUpper_ = CurWordUpper;
  const int32_t savedReadPos = ReadPos;
  const bool savedBreak = BreakBeforeWord;

  ScanWord();
  AssignUpperCaseAscii(NextWordUpper, CurWord);
  peekResult_.swap(CurWord);

  CurWord.swap(savedCurWord_);
  PrevWord.swap(savedPrevWord_);
  WordOut.swap(savedWordOut_);
  CurWordUpper.swap(savedCurWordUpper_);
  ReadPos = savedReadPos;
  BreakBeforeWord = savedBreak;
  return peekResult_;
}

uint8_t Formatter::PeekChar() {
  const std::string& w = PeekWord();
  return w.empty() ? 0 : static_cast<uint8_t>(w[0]);
}

}  // namespace quorlin
