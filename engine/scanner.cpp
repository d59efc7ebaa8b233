// Cuts the source into words: semicolons, string literals, identifier runs,
// directives and operator runs that carry their own trailing spacing.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/char_classes.h"
#include "engine/formatter.h"
#include "engine/white_space.h"
#include "engine/word_case.h"

namespace quorlin {

namespace {
bool IsQuote(uint8_t c) { return c == '\'' || c == '"'; }
// Past the identifier's bytes from p on (the zeros after the source stop it).
const uint8_t* IdentifierEnd(const uint8_t* p) {
  while (IsIdentifierChar(*p)) ++p;
  return p;
}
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
    // Up to and including the first "}", or where comments nest its own.
    pos = nestComments_ ? NestedCommentEnd(pos) : std::min(Length, FindByte(pos + 1, '}') + 1);
    return true;
  }
  if (c == '(' && next == '*' && At(pos + 2) != '$') {
    if (nestComments_) {
      pos = NestedCommentEnd(pos);
      return true;
    }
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

// Free Pascal's objfpc mode nests comments of one kind: a "{" inside braces
// opens a level, and so does a "(*" inside "(* *)" unless its "*" closes at
// once ("(*)" closes a level, as the compiler reads it). A directive in
// braces nests as well, one in "(*$ *)" does not. The end of the comment or
// brace directive at pos, past its last close (Length when it stays open).
int32_t Formatter::NestedCommentEnd(int32_t pos, bool* closed) const {
  const uint8_t* const src = Data();
  const bool paren = src[pos] == '(';
  // Openings and closes never share a byte but in "(*)", which only closes:
  // the comment ends at the first close where as many closed as opened.
  // Each stretch up to a close is searched for openings with memchr.
  int32_t depth = 1;
  for (int32_t from = pos + (paren ? 2 : 1);;) {
    int32_t close = FindByte(from, paren ? ')' : '}');
    if (paren)
      while (close < Length && (close - 1 < from || src[close - 1] != '*')) close = FindByte(close + 1, ')');
    if (close >= Length) break;
    const int32_t closeStart = paren ? close - 1 : close;
    for (const uint8_t* open = src + from;
         (open = static_cast<const uint8_t*>(std::memchr(open, paren ? '(' : '{', src + closeStart - open)));
         ++open)
      if (!paren || (open[1] == '*' && open[2] != ')')) ++depth;
    if (--depth == 0) {
      if (closed) *closed = true;
      return close + 1;
    }
    from = close + 1;
  }
  if (closed) *closed = false;
  return Length;
}

uint8_t Formatter::NextWordFirstChar() const {
  int32_t pos = ReadPos;
  for (;;) {
    pos = SpanWhile(pos, IsWhiteSpace);
    if (pos >= Length) return 0;
    if (!SkipComment(pos)) return At(pos);
  }
}

namespace {
// Whether "^[" "^\" "^]" after a caret are control characters: where the
// caret cannot follow an operand, it cannot be a dereference.
bool ControlCarets(std::string_view before) {
  size_t n = before.size();
  while (n > 0 && (before[n - 1] == ' ' || IsLineEnd(static_cast<uint8_t>(before[n - 1])))) --n;
  const uint8_t p = n ? static_cast<uint8_t>(before[n - 1]) : 0;
  return !(IsIdentifierChar(p) || p == ')' || p == ']');
}

}  // namespace

// Passes blanks from pos on: the first index that is no blank (the zeros
// after the source stop it there). A line end passed sets lineEnd.
[[gnu::always_inline]] inline int32_t Formatter::SkipWhiteSpace(int32_t pos, bool& lineEnd) const {
  return SkipWhiteSpaceAt(Data(), pos, lineEnd);
}

// Inlined: one call per identifier costs as much as a short run.
[[gnu::always_inline]] inline int32_t Formatter::ScanIdentifierRun(WordText& word, int8_t& carets,
                                                                 std::string_view before, int32_t start,
                                                                 uint8_t first) {
  const uint8_t* const src = Data();
  bool controlCarets = false;
  if (CharClasses[first] & ControlLeadBit) {
    controlCarets = ControlCarets(before);
    carets = controlCarets;
  }
  // The word is the source from start to where the run ends, copied once
  // at the end: a copy after every piece would make a long run of "^["
  // pairs quadratic. The first byte is known to be a name's.
  for (int32_t pos = start + 1;;) {
    // The zeros after the source end the run there. A pointer, not an
    // index: no widening for every byte.
    const int32_t end = static_cast<int32_t>(IdentifierEnd(src + pos) - src);
    const std::string_view run(reinterpret_cast<const char*>(src + start), static_cast<size_t>(end - start));
    const uint8_t c = src[end];
    if ((controlCarets && src[end - 1] == '^' && (c == '[' || c == '\\' || c == ']')) ||
        ((c == '+' || c == '-') && IsDigit(src[end + 1]) && IsExponentStart(run))) {
      pos = end + 1;
    } else {
      ReadPos = end;
      word.AssignPadded(run.data(), run.size());
      return end;
    }
  }
}

namespace {

// Two characters read as one token by Turbo Pascal 7, and by its successors,
// which add "+=", "-=", "*=", "/=", "**", "><", "<<" and ">>".
bool TurboPair(uint8_t a, uint8_t b) {
  switch (a) {
    case ':': return b == '=';
    case '<': return b == '=' || b == '>';
    case '>': return b == '=';
    case '.': return b == '.' || b == ')';
    case '(': return b == '.';
    default: return false;
  }
}
bool LaterPair(uint8_t a, uint8_t b) {
  switch (a) {
    case '+':
    case '-':
    case '/': return b == '=';
    case '*': return b == '=' || b == '*';
    case '<': return b == '=' || b == '>' || b == '<';
    case '>': return b == '=' || b == '<' || b == '>';
    default: return TurboPair(a, b);
  }
}

// How the run from `from` on reads at `at`, each reading taking pairs from
// the left (to one "<<=" is "<" "<=", to the other "<<" "="): whether a
// token ends there in both, so that a blank changes neither, and whether
// the successors read `at` as a pair's second character. Asked only at "<"
// and ">", so a run of other operators pays nothing.
struct PairReading {
  bool EndsInBoth = false;
  bool LaterSecond = false;
};
PairReading ReadPairs(const uint8_t* src, int32_t from, int32_t at) {
  PairReading r;
  const auto ends = [&](bool (*pair)(uint8_t, uint8_t)) {
    int32_t i = from;
    while (i < at) i += pair(src[i], src[i + 1]) ? 2 : 1;
    if (i > at && pair == LaterPair) r.LaterSecond = true;
    return i > at || !pair(src[at], src[at + 1]);
  };
  const bool turbo = ends(TurboPair);
  r.EndsInBoth = ends(LaterPair) && turbo;
  return r;
}

}  // namespace

template <bool ObjectPascal>
[[gnu::always_inline]] inline void Formatter::ScanOperatorRun(WordText& word, ScanFacts& facts) {
  const uint8_t* const src = Data();
  const int32_t from = ReadPos;
  int32_t pos = ReadPos;
  while (pos < Length) {
    const uint8_t c = src[pos];
    const uint8_t cls = CharClasses[c];
    if (cls & OperatorEndBit) break;
    const uint8_t next = src[pos + 1];  // the source character after the one taken
    if (!(cls & OperatorRuleBit)) {
      // %eax, &name and %1010 begin words of their own.
      if ((c == '%' || c == '&') && ObjectPascal && pos > from && IsIdentifierChar(next)) break;
      word.push_back(static_cast<char>(c));
      ++pos;
      continue;
    }
    if ((c == '(' && next == '*') || (c == '/' && next == '/')) break;
    // An interface's GUID after its ancestors, ") [", is an attribute of its own.
    if (c == '[' && ObjectPascal && pos > from && src[pos - 1] == ')') break;
    word.push_back(static_cast<char>(c));
    ++pos;
    switch (c) {
      case '(':
        InParens = 1;
        facts.LastParen = '(';
        ++parenDepth_;
        if (!IsSeparator(next)) word.push_back(' ');
        break;
      case ')':
        InParens = 0;
        WordInParens = 0;
        facts.LastParen = ')';
        if (parenDepth_ > 0) --parenDepth_;
        if (!IsSeparator(next)) word.push_back(' ');
        if (InObjectDecl) {
          // Ends the line after an object's ancestor list.
          ReadPos = pos;
          const uint8_t p = NextWordFirstChar();
          if (p != ':' && p != ';') {
            // The line end is the printer's to write: the word keeps its
            // bytes for the rules, and the printer learns where they are.
            // The first one marks the word; the printer finds any after it.
            const bool first = std::string_view(word).find("\r\n") == std::string_view::npos;
            if (first) {
              facts.BreakAt = static_cast<int32_t>(word.size());
              facts.BreakSource = pos;
            }
            word.append("\r\n");
            ParenBreakAdded = 1;
            facts.BreakAdded = true;
            if (first && &facts != &lookAhead_.Facts) Out.MarkLineEndInWord(pos, facts.BreakAt);
            // The operators after the line end are a word of their own.
            if (Mends.ParenBreakIndents) return;
          }
        }
        break;
      // The successors' operators stay whole, and after one a blank comes as
      // after ":=", where it ends a token in both readings.
      case '<':
        if (pos - 1 > from && (src[pos - 2] == '<' || src[pos - 2] == '>') && !IsSeparator(next)) {
          const PairReading r = ReadPairs(src, from, pos - 1);
          if (r.LaterSecond && r.EndsInBoth) word.push_back(' ');
        }
        break;
      case '>':
        // A generic's closing bracket takes no blank: the next word's rule
        // gives one where it is due (TList<Integer>; TList<Integer> = ...),
        // but for a "(", ")" or ":", which would join it: Add<T> ( x : T ).
        if (ObjectPascal && IsGenericClose(pos - 1)) {
          if (SpacedAfterGeneric(pos)) word.push_back(' ');
          break;
        }
        if (next != '=' && ((next != '<' && next != '>') || ReadPairs(src, from, pos - 1).EndsInBoth))
          word.push_back(' ');
        break;
      case '+':
      case '-':
      case '/':
      case '*':
        if (!IsSeparator(next) && next != '=' && !(c == '*' && next == '*')) word.push_back(' ');
        break;
      case ',':
      case '[':
      case '=':
        if (!IsSeparator(next)) word.push_back(' ');
        break;
      default:
        break;
    }
  }
  ReadPos = pos;
}

// Strings, directives and prefixed words: few, and kept out of the common
// scan so that it needs fewer registers. Where the word ends.
template <bool ObjectPascal>
[[gnu::noinline]] int32_t Formatter::ScanRareWord(WordText& raw, uint8_t c) {
  const uint8_t* const src = Data();
  int32_t end;
  if (IsQuote(c)) {
    raw.clear();
    // Up to the next quote of the same kind, line ends included.
    end = std::min(Length, FindByte(ReadPos + 1, c) + 1);
    AppendSource(raw, ReadPos, end);
  } else if (c == '{') {
    raw.clear();
    // A directive: comments were passed before.
    end = ObjectPascal && nestComments_ ? NestedCommentEnd(ReadPos) : std::min(Length, FindByte(ReadPos + 1, '}') + 1);
    AppendSource(raw, ReadPos, end);
  } else if (c == '(') {
    raw.clear();
    // A directive; it ends at the first "*)" after the opening "(*".
    int32_t close = ReadPos + 3;
    for (;; ++close) {
      close = FindByte(close, ')');
      if (close >= Length || At(close - 1) == '*') break;
    }
    end = std::min(Length, close + 1);
    AppendSource(raw, ReadPos, end);
  } else {
    // &end, &17, %1010: one word with its prefix, as the compiler reads it,
    // respelled by no rule (its first character is no identifier's).
    end = ReadPos + 1;
    while (IsIdentifierChar(src[end])) ++end;
    raw.AssignPadded(reinterpret_cast<const char*>(src + ReadPos), static_cast<size_t>(end - ReadPos));
  }
  ReadPos = end;
  return end;
}

// One scan from ReadPos: the raw word, its upper-case form and the word as
// written, and what the scan found. The flags change as the scan goes;
// before is the word before this one.
template <bool ObjectPascal>
[[gnu::always_inline]] inline void Formatter::ScanInto(WordText& raw, WordText& out, WordText& upperForm,
                                                        ScanFacts& facts, std::string_view before) {
  const uint8_t* const src = Data();
  // Only a look-ahead's facts are read back (its flag changes, what it
  // depended on); a scan sets the word's fields itself and keeps only
  // where the comments before it end.
  const bool lookAhead = &facts == &lookAhead_.Facts;
  const auto found = [&](Keyword kind) {
    if (lookAhead) {
      facts.End = ReadPos;
      facts.Kind = kind;
    } else {
      curKeyword_ = kind;
    }
  };
  if (lookAhead) {
    facts.LastParen = 0;
    facts.BreakAdded = false;
    facts.Depends.Carets = -1;
  }
  facts.CommentsEnd = -1;
  bool lineEnd = false;
  const int32_t from = ReadPos;
  int32_t pos = from;
  // Blanks and ordinary comments, in one loop.
  for (;;) {
    // Words on a line are mostly one blank apart.
    if (src[pos] == ' ' && !IsWhiteSpace(src[pos + 1])) {
      ++pos;
    } else if (IsWhiteSpace(src[pos])) {
      pos = SkipWhiteSpace(pos, lineEnd);
    }
    // Most "(" open no comment: only a "(*" is worth the call.
    if (MayOpenComment(src[pos]) && (src[pos] != '(' || src[pos + 1] == '*') && pos < Length && SkipComment(pos)) {
      lineEnd = true;
      facts.CommentsEnd = pos;
      continue;
    }
    break;
  }
  // Read before the flags are stored, which the compiler must take to
  // change any byte.
  const uint8_t c = src[pos];
  const uint8_t next = src[pos + 1];
  const bool name = IsIdentifierChar(c);
  if (lookAhead) {
    facts.BreakBefore = lineEnd;
    facts.Touches = pos == from;
  } else {
    BreakBeforeWord = lineEnd;
    WordTouchesPrevious = pos == from;
  }
  ReadPos = pos;
  // Where the word ends: kept, as the raw word's size is read again after
  // its bytes are stored.
  int32_t end;
  if (name) {
    end = ScanIdentifierRun(raw, facts.Depends.Carets, before, pos, c);
  } else if (c == ';') {
    // The same in every form and under every case rule, and no keyword.
    ++ReadPos;
    raw.ResizeSmall(1)[0] = ';';
    upperForm.ResizeSmall(1)[0] = ';';
    out.ResizeSmall(1)[0] = ';';
    return found(Keyword::None);
  } else if (IsQuote(c) || c == '{' || (c == '(' && next == '*') ||
             ((c == '&' || c == '%') && ObjectPascal && IsIdentifierChar(next))) {
    end = ScanRareWord<ObjectPascal>(raw, c);
  } else {
    // Nothing at the end of the source.
    raw.clear();
    ScanOperatorRun<ObjectPascal>(raw, facts);
    // No letter: every form and every spelling a table entry could give
    // is the word itself, and it is no keyword. Its bytes are read once
    // for both copies.
    const size_t n = raw.size();
    if (n <= 16) {
      char bytes[16];
      std::memcpy(bytes, raw.data(), 16);
      std::memcpy(upperForm.ResizeSmall(n), bytes, 16);
      std::memcpy(out.ResizeSmall(n), bytes, 16);
    } else {
      upperForm.assign(raw.view());
      out.assign(raw.view());
    }
    if (Mends.CaseColonAfterOperator) [[unlikely]] {
      if (n >= 2 && raw[n - 1] == ':' && raw[n - 2] == ' ') return found(Keyword::OperatorColon);
    }
    if (c == '<' && ObjectPascal && raw.size() == 1 && pos > 0 && IsIdentifierChar(src[pos - 1]) && GenericAhead(pos + 1))
      return found(Keyword::GenericOpen);
    if (c == '[' && ObjectPascal) return found(Keyword::AttributeOpen);
    return found(Keyword::None);
  }
  // The word lies in the source from pos on as it stands. The upper-case
  // form, then from the groups its conversion gives the hash and the
  // keyword, and the word as written, all read from the source.
  const size_t n = static_cast<size_t>(end - pos);
  const char* text = reinterpret_cast<const char*>(src + pos);
  uint64_t first, last;
  // Its buffer is kept: a byte stored may be the buffer's pointer to the compiler.
  char* const upper = n <= 16 ? upperForm.ResizeSmall(n) : upperForm.Resize(n);
  if (n <= 16) {
    ConvertSixteen<true>(upper, text, n, first, last);
  } else {
    ConvertEights<UpperEight>(upper, text, n, first, last);
  }
  // The lookup gives the keyword class too when the table tells it.
  int8_t kind;
  RespellInto(out, text, upper, n, first, last, name, kind);
  // The dialects' table tells their words' classes as well: only a word
  // the index cannot tell is classified here.
  Keyword k;
  if (kind >= 0) {
    k = static_cast<Keyword>(kind);
  } else {
    k = ClassifyKeyword(first, last, n);
    if (ObjectPascal && k == Keyword::None) k = ClassifyDialectKeyword({upper, n});
  }
  found(k);
}

// The scan of the Object Pascal dialects apart: in tp none of their tests
// runs (instructions on the benchmark file in tp 18.11 M to 17.99 M).
[[gnu::noinline]] void Formatter::ScanDialectInto(WordText& raw, WordText& out, WordText& upperForm,
                                                   ScanFacts& facts, std::string_view before) {
  ScanInto<true>(raw, out, upperForm, facts, before);
}

namespace {
// Words that cannot stand between a generic's brackets: "a<b then c>d" compares.
bool EndsGenericReading(std::string_view upper) {
  static constexpr std::string_view Words[] = {"THEN", "DO",   "OF",   "AND",  "OR",     "XOR",   "NOT",
                                               "DIV",  "MOD",  "IN",   "IS",   "AS",     "SHL",   "SHR",
                                               "ELSE", "TO",   "DOWNTO", "BEGIN", "END", "IF",    "UNTIL"};
  for (std::string_view w : Words)
    if (upper == w) return true;
  return false;
}
}  // namespace

// Whether the "<" before pos opens a generic's parameters: names, commas,
// dots and nested brackets up to its ">", constraints after a ":" (with
// their ";"), within a short span. The closing brackets are noted.
bool Formatter::GenericAhead(int32_t pos) {
  const uint8_t* const src = Data();
  // A name comes first: "a< >b" compares, and written tight would be "<>".
  // So after a nested "<": "a<b< >>" is no generic either.
  const auto nameFirst = [&](int32_t at) {
    while (at < Length && IsWhiteSpace(src[at])) ++at;
    const uint8_t c0 = src[at];
    return (c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 == '_' || c0 == '&';
  };
  if (!nameFirst(pos)) return false;
  int32_t closes[32];
  int depth = 1, found = 0;
  bool constraint = false;
  for (const int32_t limit = std::min(Length, pos + 400); pos < limit;) {
    const uint8_t c = src[pos];
    if (IsWhiteSpace(c) || c == ',' || c == '.' || c == '^' || c == '&') {
      ++pos;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || IsDigit(c)) {
      char upper[8];
      size_t n = 0;
      for (; IsIdentifierChar(src[pos]); ++pos)
        if (n < sizeof upper) upper[n++] = static_cast<char>(UpperAscii(src[pos]));
      if (n < sizeof upper && EndsGenericReading({upper, n})) return false;
    } else if (c == ':' && src[pos + 1] != '=') {
      constraint = true;
      ++pos;
    } else if (c == ';' && constraint) {
      ++pos;
    } else if (c == '<' && src[pos + 1] != '=' && src[pos + 1] != '>') {
      if (!nameFirst(pos + 1)) return false;
      ++depth;
      ++pos;
    } else if (c == '>' && src[pos + 1] != '=') {
      if (found == 32) return false;
      closes[found++] = pos++;
      if (--depth == 0) {
        // Nested openings find their closes among these.
        for (int i = 0; i < found; ++i)
          if (genericCloses_.empty() || closes[i] > genericCloses_.back()) genericCloses_.push_back(closes[i]);
        return true;
      }
    } else {
      return false;
    }
  }
  return false;
}

// Whether the first byte from pos on that is no blank is a "(" (no
// comment's), a ")" or a ":" (no ":="), as after a name: a blank comes before it.
bool Formatter::SpacedAfterGeneric(int32_t pos) const {
  const uint8_t* const src = Data();
  while (src[pos] == ' ' || src[pos] == '\t') ++pos;
  const uint8_t c = src[pos], next = src[pos + 1];
  return (c == '(' && next != '*') || c == ')' || (c == ':' && next != '=');
}

bool Formatter::IsGenericClose(int32_t pos) const {
  return !genericCloses_.empty() && std::binary_search(genericCloses_.begin(), genericCloses_.end(), pos);
}

int32_t Formatter::CurrentWordStart() const {
  // The raw word holds the source's bytes as they stand, but for an
  // operator run, where the scan adds blanks and a line end of its own.
  const std::string_view w = CurWord;
  if (w.empty() || IsIdentifierChar(static_cast<uint8_t>(w[0])) || IsQuote(static_cast<uint8_t>(w[0])) ||
      w[0] == ';' || w[0] == '{' || w.starts_with("(*"))
    return ReadPos - static_cast<int32_t>(w.size());
  int32_t taken = 0;
  for (char c : w) taken += c != ' ' && c != '\r' && c != '\n';
  return ReadPos - taken;
}

ScanDependencies Formatter::DependenciesNow(bool carets, std::string_view before) const {
  return {ReadPos,     KeywordTable, KeywordCount, InObjectDecl, parenDepth_,
          static_cast<uint16_t>(KeywordCase << 8 | IdentifierCase),
          static_cast<int8_t>(carets ? ControlCarets(before) : -1)};
}

bool Formatter::LookAheadFits(std::string_view before) const {
  const ScanDependencies& then = lookAhead_.Facts.Depends;
  // Where the scan began, first: mostly the look-ahead was taken or is
  // from elsewhere, and the rest need not be gathered.
  return then.From == ReadPos && then == DependenciesNow(then.Carets >= 0, before);
}

// What the scan of the looked-ahead word does to the flags, done again.
void Formatter::ReplayFlags(const ScanFacts& f, bool taken) {
  if (f.LastParen == '(') {
    InParens = 1;
  } else if (f.LastParen == ')') {
    InParens = 0;
    WordInParens = 0;
  }
  if (f.BreakAdded) {
    ParenBreakAdded = 1;
    if (taken) Out.MarkLineEndInWord(f.BreakSource, f.BreakAt);
  }
}

void Formatter::ScanWord() {
  // The current word becomes the previous one; its old buffer is rewritten.
  PrevWord.SwapBuffers(CurWord);
  WordInParens |= InParens;
  const int32_t from = ReadPos;
  // The comments passed before the word are noted, to be written where it
  // is. Few words follow a comment: that test comes first under both
  // settings, on each branch's own facts.
  if (LookAheadFits(PrevWord)) {
    // The word the last look-ahead scanned from here, with its flag changes.
    const ScanFacts& facts = lookAhead_.Facts;
    ReplayFlags(facts, true);
    parenDepth_ = facts.DepthAfter;
    CurWord.SwapBuffers(lookAhead_.Raw);
    WordOut.SwapBuffers(lookAhead_.Out);
    CurWordUpper.SwapBuffers(lookAhead_.Upper);
    // Its words are handed over: it describes no scan any more.
    lookAhead_.Facts.Depends.From = -1;
    ReadPos = facts.End;
    BreakBeforeWord = facts.BreakBefore;
    WordTouchesPrevious = facts.Touches;
    curKeyword_ = facts.Kind;
    if (facts.CommentsEnd >= 0 && KeepComments) Out.Comments.NoteComments(from, facts.CommentsEnd);
  } else {
    if (objectPascal_) [[unlikely]] {
      ScanDialectInto(CurWord, WordOut, CurWordUpper, scanFacts_, PrevWord);
    } else {
      ScanInto<false>(CurWord, WordOut, CurWordUpper, scanFacts_, PrevWord);
    }
    if (scanFacts_.CommentsEnd >= 0 && KeepComments) Out.Comments.NoteComments(from, scanFacts_.CommentsEnd);
  }
  ReportProgress();
}

const WordText& Formatter::PeekWord() {
  WordInParens |= InParens;
  const int32_t from = ReadPos;
  if (LookAheadFits(CurWord)) {
    ReplayFlags(lookAhead_.Facts, false);
  } else {
    // What the scan depends on, to tell whether it still holds when taken;
    // the scan itself says whether the carets matter.
    ScanFacts& f = lookAhead_.Facts;
    f.Depends = DependenciesNow(false, {});
    if (objectPascal_) [[unlikely]] {
      ScanDialectInto(lookAhead_.Raw, lookAhead_.Out, lookAhead_.Upper, f, CurWord);
    } else {
      ScanInto<false>(lookAhead_.Raw, lookAhead_.Out, lookAhead_.Upper, f, CurWord);
    }
    f.DepthAfter = parenDepth_;
    // The word is counted when it is really scanned.
    parenDepth_ = f.Depends.Depth;
  }
  NextWordUpper.AssignPadded(lookAhead_.Upper.data(), lookAhead_.Upper.size());
  nextKeyword_ = lookAhead_.Facts.Kind;
  // A look-ahead leaves the comments to the scan that takes the word; only
  // a gap already noted as far as it began grows to take them in.
  if (KeepComments && lookAhead_.Facts.CommentsEnd >= 0)
    Out.Comments.NoteLookAheadComments(from, lookAhead_.Facts.CommentsEnd);
  // Progress as for a scan: where the word ends.
  ReadPos = lookAhead_.Facts.End;
  ReportProgress();
  ReadPos = from;
  return lookAhead_.Raw;
}

namespace {
// The letters (bit 0 for A) heading modifiers begin with, of any length and
// of each length up to the longest keyword's: in tp, and in the dialects.
struct ModifierStarts {
  static constexpr size_t MaxLength = KeywordIndex::MaxLength;
  uint32_t AnyLength[2] = {};
  uint32_t Letters[2][MaxLength + 1] = {};
  // A classic one counts in the dialects too.
  void Add(bool dialects, size_t n, int letter) {
    for (bool d : {true, dialects}) {
      AnyLength[d] |= 1u << letter;
      Letters[d][n] |= 1u << letter;
    }
  }
  [[gnu::noinline]] ModifierStarts() {
    for (size_t n = 2; n <= MaxLength; ++n)
      for (int letter = 0; letter < 26; ++letter)
        for (const KeywordIndex::Candidate& c : Keywords.Slots[n][letter].Entries)
          if (IsHeadingModifier(c.Kind)) Add(false, n, letter);
    for (int i = 0; i < DialectKeywordCount; ++i) {
      const std::string_view w = DialectKeyword(i);
      if (w.size() <= MaxLength && IsHeadingModifier(ClassifyDialectKeyword(w))) Add(true, w.size(), w[0] - 'A');
    }
  }
};
const ModifierStarts& HeadingModifierStarts() {
  static const ModifierStarts starts;
  return starts;
}
}  // namespace

// A word's class is one of its upper-case form, and only a word that
// begins with a letter can be a heading modifier: its first letter, and
// its length where that letter begins one, tell most words apart without a
// scan. Any other word is scanned, as its scan may change the flags.
bool Formatter::NextMayBeHeadingModifier() {
  const uint8_t* const src = Data();
  bool lineEnd = false;
  const int32_t pos = SkipWhiteSpace(ReadPos, lineEnd);
  const unsigned letter = static_cast<unsigned>((src[pos] | 0x20) - 'a');
  if (letter >= 26) return true;
  const ModifierStarts& starts = HeadingModifierStarts();
  const bool dialects = objectPascal_;
  if (starts.AnyLength[dialects] >> letter & 1) {
    const size_t n = static_cast<size_t>(IdentifierEnd(src + pos) - (src + pos));
    if (n <= ModifierStarts::MaxLength && (starts.Letters[dialects][n] >> letter & 1)) return true;
  }
  if (ProgressWanted) [[unlikely]] ReportProgressPast(pos);
  return false;
}

// Progress as a look-ahead of the name at pos reports it: where it ends.
[[gnu::noinline]] void Formatter::ReportProgressPast(int32_t pos) {
  const int32_t from = ReadPos;
  ReadPos = static_cast<int32_t>(IdentifierEnd(Data() + pos) - Data());
  ReportProgress();
  ReadPos = from;
}

uint8_t Formatter::PeekChar() {
  const WordText& w = PeekWord();
  return w.empty() ? 0 : static_cast<uint8_t>(w[0]);
}

}  // namespace quorlin
