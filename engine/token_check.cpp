#include "engine/token_check.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorlin {

namespace {

enum class Kind : uint8_t { Word, Number, String, Symbol, Directive, Comment, AsmBreak };

// A token's bytes in its text; an assembler break has none and stands at the
// token after it. Lines are counted only once the texts part.
struct Token {
  Kind kind;
  uint32_t start, end;
  uint32_t size() const { return end - start; }
};

// Character classes by table: the check reads every byte of two texts.
enum : uint8_t { Letter = 1, Digit = 2, HexLetter = 4 };
// What a byte may begin, for the one switch of the tokenizer.
enum Start : uint8_t { OtherStart, BlankStart, WordStart, DigitStart, QuoteStart, BraceStart, ParenStart, SlashStart,
                       HashStart, CaretStart, DollarStart, AtStart, MarkStart, PrefixStart };
constexpr struct ClassTable {
  uint8_t of[256] = {};
  char upper[256] = {};
  Start start[256] = {};
  constexpr ClassTable() {
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = of[c + 32] = Letter;
    of[static_cast<unsigned char>('_')] = Letter;
    for (int c = '0'; c <= '9'; ++c) of[c] = Digit;
    for (int c = 'A'; c <= 'F'; ++c) of[c] = of[c + 32] = Letter | HexLetter;
    for (int c = 0; c <= 32; ++c) start[c] = BlankStart;
    for (int c = 0; c < 256; ++c) {
      if (of[c] & Letter) start[c] = WordStart;
      if (of[c] & Digit) start[c] = DigitStart;
    }
    start[static_cast<unsigned char>('\'')] = start[static_cast<unsigned char>('"')] = QuoteStart;
    start[static_cast<unsigned char>('{')] = BraceStart;
    start[static_cast<unsigned char>('(')] = ParenStart;
    start[static_cast<unsigned char>('/')] = SlashStart;
    start[static_cast<unsigned char>('#')] = HashStart;
    start[static_cast<unsigned char>('^')] = CaretStart;
    start[static_cast<unsigned char>('$')] = DollarStart;
    start[static_cast<unsigned char>('@')] = AtStart;
    start[0xEF] = MarkStart;
    start[static_cast<unsigned char>('&')] = start[static_cast<unsigned char>('%')] = PrefixStart;
  }
} Classes;

bool IsLetter(unsigned char c) { return Classes.of[c] & Letter; }
bool IsDigit(unsigned char c) { return Classes.of[c] & Digit; }
bool IsAlnum(unsigned char c) { return Classes.of[c] & (Letter | Digit); }
bool IsHexDigit(unsigned char c) { return Classes.of[c] & (Digit | HexLetter); }
char Upper(char c) { return Classes.upper[static_cast<unsigned char>(c)]; }
bool IsBinaryDigit(unsigned char c) { return c == '0' || c == '1'; }
bool IsOctalDigit(unsigned char c) { return c >= '0' && c <= '7'; }

// Eight bytes with a..z made upper case, the rest as they are.
uint64_t Upper8(uint64_t x) {
  constexpr uint64_t Ones = 0x0101010101010101u;
  const uint64_t low7 = x & (0x7F * Ones);
  const uint64_t fromA = low7 + (0x80 - 'a') * Ones;     // top bit: at least 'a'
  const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * Ones;  // top bit: past 'z'
  const uint64_t lower = fromA & ~pastZ & ~x & (0x80 * Ones);
  return x - (lower >> 2);
}

constexpr struct MaskTable {
  uint64_t of[9] = {};
  constexpr MaskTable() {
    for (int n = 0; n < 8; ++n) of[n] = (uint64_t{1} << (8 * n)) - 1;
    of[8] = ~uint64_t{0};
  }
} Masks;

// Up to eight bytes at p as one number, the bytes past n zero. Reads eight
// at once where the text has them.
uint64_t Load(const char* p, size_t n, const char* textEnd) {
  uint64_t v = 0;
  if (textEnd - p >= 8) {
    std::memcpy(&v, p, 8);
    return v & Masks.of[n < 8 ? n : 8];
  }
  std::memcpy(&v, p, n < 8 ? n : 8);
  return v;
}

// Two texts of one size, letter case aside: eight bytes at a time.
bool EqualNoCase(const char* a, const char* aEnd, const char* b, const char* bEnd, size_t n) {
  for (size_t i = 0; i < n; i += 8) {
    const size_t k = n - i < 8 ? n - i : 8;
    if (Upper8(Load(a + i, k, aEnd)) != Upper8(Load(b + i, k, bEnd))) return false;
  }
  return true;
}

// A word of up to eight letters as its upper-case key, for the few words
// the check names.
constexpr uint64_t Key(std::string_view w) {
  uint64_t k = 0;
  for (size_t i = w.size(); i-- > 0;) k = k << 8 | static_cast<unsigned char>(w[i]);
  return k;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Letter case counts inside the quotes of a string constant only.
bool SameStringConstant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  char quote = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (quote ? a[i] != b[i] : Upper(a[i]) != Upper(b[i])) return false;
    if (quote == 0 && (a[i] == '\'' || a[i] == '"')) {
      quote = a[i];
    } else if (a[i] == quote) {
      quote = 0;  // a doubled quote closes and opens again
    }
  }
  return true;
}

// After these a "^" starts a control character (^M) rather than a
// dereference: the reserved words but NIL ("nil^" dereferences).
constexpr std::string_view ReservedWords[] = {
    "AND",    "ARRAY",     "ASM",    "BEGIN",     "CASE",    "CONST",   "CONSTRUCTOR",    "DESTRUCTOR", "DIV",
    "DO",     "DOWNTO",    "ELSE",   "END",       "EXPORTS", "FILE",    "FOR",            "FUNCTION",   "GOTO",
    "IF",     "IMPLEMENTATION",      "IN",        "INHERITED",          "INLINE",         "INTERFACE",  "LABEL",
    "LIBRARY", "MOD",      "NOT",    "OBJECT",    "OF",      "OR",      "PACKED",         "PROCEDURE",  "PROGRAM",
    "RECORD", "REPEAT",    "SET",    "SHL",       "SHR",     "STRING",  "THEN",           "TO",         "TYPE",
    "UNIT",   "UNTIL",     "USES",   "VAR",       "WHILE",   "WITH",    "XOR"};

bool IsReserved(std::string_view word) {
  for (std::string_view r : ReservedWords)
    if (EqualNoCase(word, r)) return true;
  return false;
}

// := <= >= <> .. (. .), and the successors' += -= *= /= ** >< << >>: an
// output that splits one of those must not pass for Turbo Pascal 7's
// tokens of its characters.
// For each first byte, the second bytes that join it, as bits from "(" on.
constexpr struct PairTable {
  uint32_t seconds[256] = {};
  constexpr void Join(char first, std::string_view second) {
    for (char c : second) seconds[static_cast<unsigned char>(first)] |= 1u << (c - '(');
  }
  constexpr PairTable() {
    Join(':', "=");
    Join('<', "=><");
    Join('>', "=><");
    Join('.', ".)");
    Join('(', ".");
    Join('+', "=");
    Join('-', "=");
    Join('/', "=");
    Join('*', "=*");
  }
} Pairs;

bool TwoCharSymbol(unsigned char a, unsigned char b) {
  const unsigned bit = static_cast<unsigned>(b) - '(';
  return bit < 32 && (Pairs.seconds[a] >> bit & 1);
}

#if defined(__SSE2__)
// The bytes of x from low on, fewer than count of them: x - low below count,
// unsigned, by a signed compare shifted by 128.
__m128i Within(__m128i x, char low, char count) {
  return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(128 - low))),
                        _mm_set1_epi8(static_cast<char>(-128 + count)));
}
#endif

// The UTF-8 byte-order mark: the compiler passes over it at the start of a
// text only; anywhere else it is a token, which it refuses.
constexpr std::string_view SourceMark = "\xEF\xBB\xBF";

// The text's tokens one at a time, nothing queued but the token an
// assembler break stands before. A copy is a look-ahead.
class OpenBlocks;

class Tokenizer {
 public:
  Tokenizer(std::string_view s, bool commentsKept, bool objectPascal, bool nestedComments)
      : s_(s), commentsKept_(commentsKept), objectPascal_(objectPascal), nestedComments_(nestedComments),
        pos_(s.starts_with(SourceMark) ? SourceMark.size() : 0) {}

  // Inlined where the check takes each text's next token; what is rare
  // (comments, constants, numbers, carets) is called.
  [[gnu::always_inline]] inline bool Next(Token& t) {
    if (held_) [[unlikely]] {
      held_ = false;
      t = heldToken_;
      return true;
    }
    // The position in a local while the byte loops run: a member would be
    // stored after every byte, since the bytes read might alias it.
    const size_t n = s_.size();
    const unsigned char* const b = Bytes();
    size_t p = pos_;
    for (;;) {
      if (p >= n) {
        pos_ = p;
        return false;
      }
      const unsigned char c = b[p];
      const Start kind = Classes.start[c];
      if (kind == BlankStart) {
        // Line ends count only inside an assembler block.
        if (inAsm_) {
          p = SkipBlanks(b, p, n);
        } else {
          p = SkipSpaces(b, p + 1, n);
        }
        continue;
      }
      if (kind == WordStart) {
        pos_ = SkipAlnum(b, p + 1, n);
        return Emit(Kind::Word, p, t);
      }
      if (kind == OtherStart) {
        pos_ = p + (TwoCharSymbol(c, At(p + 1)) ? 2 : 1);
        return Emit(Kind::Symbol, p, t);
      }
      pos_ = p;
      if (NextRare(kind, t)) return true;
      p = pos_;
    }
  }

  std::string_view Text(const Token& t) const { return s_.substr(t.start, t.end - t.start); }
  const char* Begin(const Token& t) const { return s_.data() + t.start; }
  const char* TextEnd() const { return s_.data() + s_.size(); }
  // 1-based, as the check reports it: the line of a token's first byte.
  int32_t LineAt(size_t pos) const {
    int32_t line = 1;
    for (const char* p = s_.data(), *e = p + pos; (p = static_cast<const char*>(std::memchr(p, '\n', e - p))); ++p)
      ++line;
    return line;
  }

 private:
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(s_.data()); }
  unsigned char At(size_t i) const { return i < s_.size() ? Bytes()[i] : 0; }

  // The tokens that begin with anything but a blank, a letter or a plain
  // symbol; false, past it, for a comment that is no token.
  [[gnu::noinline]] bool NextRare(Start kind, Token& t) {
    const size_t start = pos_;
    const unsigned char next = At(pos_ + 1);
    switch (kind) {
      case DigitStart: return Number(start, t);
      case QuoteStart: return StringConstant(start, t);
      case BraceStart: return Comment(start, 1, CommentClose("{", "}"), 1, t);
      case ParenStart:
        if (next == '*') return Comment(start, 2, CommentClose("(*", "*)"), 2, t);
        break;
      case SlashStart:
        if (next == '/') {
          const unsigned char* const b = Bytes();
          size_t p = pos_;
          while (p < s_.size() && b[p] != '\n' && b[p] != '\r') ++p;
          pos_ = p;
          return OrdinaryComment(start, t);
        }
        break;
      case HashStart:
        if (IsDigit(next) || next == '$') return StringConstant(start, t);
        break;
      case CaretStart:
        if (ControlCaretHere()) return StringConstant(start, t);
        break;
      case DollarStart:
        if (IsAlnum(next)) return Number(start, t);
        break;
      case AtStart:
        if (next == '@' || IsAlnum(next)) {
          size_t p = pos_;
          while (At(p) == '@') ++p;
          pos_ = SkipAlnum(Bytes(), p, s_.size());
          return Emit(Kind::Word, start, t);
        }
        break;
      // Free Pascal's objfpc and Delphi modes: "&" before a name makes a
      // reserved word a name (&end), "%" and "&" before digits write binary
      // and octal numbers; each is one token with what follows.
      case PrefixStart:
        if (objectPascal_ && (At(start) == '&' ? IsLetter(next) || IsOctalDigit(next) : IsBinaryDigit(next))) {
          pos_ = SkipAlnum(Bytes(), pos_ + 1, s_.size());
          return Emit(At(start) == '&' && IsLetter(next) ? Kind::Word : Kind::Number, start, t);
        }
        break;
      case MarkStart:
        if (s_.substr(pos_).starts_with(SourceMark)) {
          pos_ += SourceMark.size();
          return Emit(Kind::Symbol, start, t);
        }
        break;
      default: break;
    }
    pos_ += TwoCharSymbol(At(pos_), next) ? 2 : 1;
    return Emit(Kind::Symbol, start, t);
  }

  // Where the comment opening at pos_ closes, or npos. Free Pascal's objfpc
  // mode nests comments of one kind; an opening whose last character begins
  // a close ("(*)") opens no level. A directive in braces nests too, one in
  // "(*$ *)" does not.
  size_t CommentClose(std::string_view open, std::string_view close) const {
    size_t i = pos_ + open.size();
    if (!nestedComments_ || (open.size() == 2 && At(i) == '$')) return s_.find(close, i);
    for (size_t depth = 1; i < s_.size();) {
      if (s_.substr(i, close.size()) == close) {
        if (--depth == 0) return i;
        i += close.size();
      } else if (s_.substr(i, open.size()) == open && s_.substr(i + open.size() - 1, close.size()) != close) {
        ++depth;
        i += open.size();
      } else {
        ++i;
      }
    }
    return std::string_view::npos;
  }

  // Past a run of blanks, noting a line end among them.
  size_t SkipBlanks(const unsigned char* b, size_t p, size_t n) {
    bool lineEnd = false;
    do {
      lineEnd |= b[p] == '\n';
    } while (++p < n && b[p] <= 32);
    gapBreak_ |= lineEnd;
    return p;
  }

  // Past blanks outside assembler: mostly one, but a line's indentation is
  // a run, passed sixteen bytes at a time.
  static size_t SkipSpaces(const unsigned char* b, size_t p, size_t n) {
    if (p >= n || b[p] > 32) return p;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(32);
    for (; p + 16 <= n; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p));
      const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space))) & 0xFFFF;
      if (other) return p + static_cast<size_t>(__builtin_ctz(other));
    }
#endif
    while (p < n && b[p] <= 32) ++p;
    return p;
  }

  static size_t SkipAlnum(const unsigned char* b, size_t p, size_t n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time where the text has them: letters (either
    // case), digits and "_", as the table has them.
    while (p + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p));
      const __m128i letter = Within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
      const __m128i alnum = _mm_or_si128(_mm_or_si128(letter, Within(v, '0', 10)), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
      const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(alnum)) & 0xFFFF;
      if (other) return p + static_cast<size_t>(__builtin_ctz(other));
      p += 16;
    }
#endif
    while (p < n && IsAlnum(b[p])) ++p;
    return p;
  }
  void SkipAlnum() { pos_ = SkipAlnum(Bytes(), pos_, s_.size()); }

  // Up to its close (or the end of the text): a directive when "$" follows
  // the opening, else an ordinary comment. True when it is a token.
  bool Comment(size_t start, size_t open, size_t close, size_t closeLength, Token& t) {
    pos_ = close == std::string_view::npos ? s_.size() : close + closeLength;
    if (At(start + open) == '$') return Emit(Kind::Directive, start, t);
    return OrdinaryComment(start, t);
  }

  // Ends an assembler instruction like a line end; a token of its own when
  // the layout keeps comments. Not through Emit: it is no code, so it
  // neither takes nor gives an instruction break.
  bool OrdinaryComment(size_t start, Token& t) {
    gapBreak_ = true;
    if (!commentsKept_) return false;
    t = Token{Kind::Comment, static_cast<uint32_t>(start), static_cast<uint32_t>(pos_)};
    return true;
  }

  // Turbo Pascal's ^c control characters: a letter or one of @[\]^_.
  static bool ControlLetter(unsigned char c) {
    return IsLetter(c) || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_';
  }

  // A "^" is a dereference after what can be dereferenced: an identifier,
  // ")", "]", ".)" or another "^".
  bool ControlCaretHere() const {
    if (pos_ + 1 >= s_.size() || !ControlLetter(At(pos_ + 1))) return false;
    const std::string_view last = Text(lastCode_);
    switch (lastCode_.kind) {
      case Kind::Word: return IsReserved(last);
      case Kind::Number: return false;
      case Kind::Symbol: return last != ")" && last != "]" && last != "^" && last != ".)";
      default: return true;
    }
  }

  // Quoted pieces, #n and ^c written without a gap are one constant.
  bool StringConstant(size_t start, Token& t) {
    const size_t n = s_.size();
    for (;;) {
      const unsigned char c = At(pos_);
      if (pos_ < n && (c == '\'' || c == '"')) {
        ++pos_;
        for (;;) {
          const void* close = std::memchr(s_.data() + pos_, c, n - pos_);
          if (!close) {
            pos_ = n;
            break;
          }
          pos_ = static_cast<size_t>(static_cast<const char*>(close) - s_.data()) + 1;
          if (pos_ >= n || At(pos_) != c) break;
          ++pos_;  // a doubled quote stays inside
        }
      } else if (c == '#' && (IsDigit(At(pos_ + 1)) || At(pos_ + 1) == '$')) {
        // #13 takes decimal digits only, #$0D hexadecimal ones.
        const bool hex = At(pos_ + 1) == '$';
        pos_ += 2;
        while (hex ? IsHexDigit(At(pos_)) : IsDigit(At(pos_))) ++pos_;
      } else if (c == '^' && pos_ + 1 < n && ControlLetter(At(pos_ + 1))) {
        pos_ += 2;
      } else {
        break;
      }
    }
    return Emit(Kind::String, start, t);
  }

  // Decimal and real numbers, $hex, and the assembler's 0FFh and 1010b: a
  // number runs over every letter and digit. A signed exponent follows
  // digits and one E: "5E-3", not "5AE-3".
  bool Number(size_t start, Token& t) {
    const bool hex = At(pos_) == '$';
    if (hex) ++pos_;
    SkipAlnum();
    if (!hex) {
      size_t digits = start;
      if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
        digits = ++pos_;
        SkipAlnum();
      }
      const unsigned char last = At(pos_ - 1);
      bool onlyDigits = pos_ - digits >= 2;
      for (size_t i = digits; onlyDigits && i + 1 < pos_; ++i) onlyDigits = IsDigit(At(i));
      if (onlyDigits && (last == 'E' || last == 'e') && (At(pos_) == '+' || At(pos_) == '-') && IsDigit(At(pos_ + 1))) {
        ++pos_;
        SkipAlnum();
      }
    }
    return Emit(Kind::Number, start, t);
  }

  // In an assembler block a line end or comment between two instructions
  // ends the first: it is a token there, unless a ";", a ":" or a directive
  // stands on either side of it.
  bool SeparatesAsm(Kind kind, size_t start) const {
    if (kind == Kind::Directive) return false;
    return !(kind == Kind::Symbol && pos_ - start == 1 && (s_[start] == ';' || s_[start] == ':'));
  }

  bool IsWord3(Kind kind, size_t start, uint64_t key) const {
    return kind == Kind::Word && pos_ - start == 3 &&
           (Upper8(static_cast<unsigned char>(s_[start]) | static_cast<unsigned char>(s_[start + 1]) << 8 |
                   static_cast<uint64_t>(static_cast<unsigned char>(s_[start + 2])) << 16) == key);
  }

  bool Emit(Kind kind, size_t start, Token& t) {
    t = Token{kind, static_cast<uint32_t>(start), static_cast<uint32_t>(pos_)};
    if (kind != Kind::Directive) lastCode_ = t;
    if (inAsm_ || (kind == Kind::Word && pos_ - start == 3)) [[unlikely]]
      AssemblerBlock(kind, start, t);
    gapBreak_ = false;
    return true;
  }

  // Where an assembler block opens and closes, and the breaks inside it.
  [[gnu::noinline]] void AssemblerBlock(Kind kind, size_t start, Token& t) {
    if (inAsm_) {
      const bool closesAsm = IsWord3(kind, start, Key("END"));
      const bool separates = SeparatesAsm(kind, start);
      if (gapBreak_ && !closesAsm && asmTokens_ && lastSeparates_ && separates) {
        heldToken_ = t;
        held_ = true;
        t = Token{Kind::AsmBreak, t.start, t.start};
      }
      if (closesAsm) {
        inAsm_ = false;
      } else {
        asmTokens_ = true;
      }
      lastSeparates_ = separates;
    } else if (IsWord3(kind, start, Key("ASM"))) {
      inAsm_ = true;
      asmTokens_ = false;
      lastSeparates_ = SeparatesAsm(kind, start);
    }
  }

  friend void MatchPlainRun(Tokenizer& in, Tokenizer& out, OpenBlocks& blocks, uint32_t& lastA, uint32_t& lastB);

  std::string_view s_;
  bool commentsKept_;
  bool objectPascal_;
  bool nestedComments_;
  size_t pos_ = 0;
  bool gapBreak_ = false;  // a line end or comment since the last token
  bool inAsm_ = false;
  bool asmTokens_ = false;  // a token since the block's ASM
  bool lastSeparates_ = false;
  bool held_ = false;
  // The last token that is not a directive; an assembler break's kind
  // while there is none.
  Token lastCode_{Kind::AsmBreak, 0, 0};
  Token heldToken_{};
};

// The upper-case key of a word of up to eight bytes; 0 for any other token.
uint64_t WordKey(const Tokenizer& s, const Token& t) {
  if (t.kind != Kind::Word || t.size() > 8) return 0;
  return Upper8(Load(s.Begin(t), t.size(), s.TextEnd()));
}

// The blocks open in the source, to tell the one ";" the layout drops: the
// one directly before the END of a record whose variant part is open.
class OpenBlocks {
 public:
  OpenBlocks() { stack_.reserve(64); }
  void Take(const Token& t, uint64_t key) {
    if (t.kind == Kind::Word) {
      TakeWord(t.size(), key);
    } else {
      TakeOther();
    }
  }
  // A word's key: its first eight bytes upper case, the rest zero.
  void TakeWord(uint32_t size, uint64_t key) {
    // Only words of two to six letters open or close a block; in an
    // assembler block only END does.
    if (size >= 2 && size <= 6) {
      switch (key) {
        case Key("BEGIN"):
          if (!InAsm()) stack_.push_back({Block::Begin, false});
          break;
        case Key("ASM"):
          if (!InAsm()) stack_.push_back({Block::Asm, false});
          break;
        case Key("RECORD"):
          if (!InAsm()) stack_.push_back({Block::Record, false});
          break;
        case Key("OBJECT"):
          if (!previousOf_ && !InAsm()) stack_.push_back({Block::Object, false});  // "procedure of object" opens nothing
          break;
        case Key("CASE"):
          if (InAsm()) break;
          if (!stack_.empty() && stack_.back().kind == Block::Record) {
            stack_.back().variant = true;
          } else {
            stack_.push_back({Block::Case, false});
          }
          break;
        case Key("END"):
          if (!stack_.empty()) stack_.pop_back();
          break;
        default: break;
      }
    }
    previousOf_ = key == Key("OF");
  }
  void TakeOther() { previousOf_ = false; }
  bool InVariantRecord() const {
    return !stack_.empty() && stack_.back().kind == Block::Record && stack_.back().variant;
  }

 private:
  enum class Block : uint8_t { Begin, Case, Record, Object, Asm };
  struct Open {
    Block kind;
    bool variant;
  };
  bool InAsm() const { return !stack_.empty() && stack_.back().kind == Block::Asm; }
  std::vector<Open> stack_;
  bool previousOf_ = false;
};

#if defined(__SSE2__)
__m128i Load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The run of letters, digits and "_" that opens sixteen bytes of the source
// and the output's sixteen bytes at that place: the run's length (16 where
// it goes on) where the output has the same bytes, letter case aside, else
// -1. Whether the output's run ends there too is the caller's test.
int SameAlnumRun(__m128i a, __m128i b) {
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i foldedA = _mm_or_si128(a, fold);
  const __m128i letter = Within(foldedA, 'a', 26);
  const __m128i alnum = _mm_or_si128(_mm_or_si128(letter, Within(a, '0', 10)), _mm_cmpeq_epi8(a, _mm_set1_epi8('_')));
  const unsigned length = static_cast<unsigned>(__builtin_ctz(~static_cast<unsigned>(_mm_movemask_epi8(alnum))));
  // A letter in either case, any other byte exactly.
  const __m128i same =
      _mm_or_si128(_mm_cmpeq_epi8(a, b), _mm_and_si128(letter, _mm_cmpeq_epi8(foldedA, _mm_or_si128(b, fold))));
  const unsigned want = (1u << length) - 1;
  return (static_cast<unsigned>(_mm_movemask_epi8(same)) & want) == want ? static_cast<int>(length) : -1;
}
#endif

// The stretch where both texts go on alike in the plain way: words and
// numbers the same but for letter case, symbols of one or two bytes,
// directives and kept comments byte for byte, and between them blanks and
// the comments that are no tokens, with sixteen bytes of each text at hand. It stops, at a
// token's start in each text, at anything else, where the two part or near
// an end, and leaves that to the tokenizers, whose state it keeps as their
// own reading would have left it. Not in an assembler block.
[[gnu::noinline]] void MatchPlainRun(Tokenizer& in, Tokenizer& out, OpenBlocks& blocks, uint32_t& lastA, uint32_t& lastB) {
#if defined(__SSE2__)
  if (in.inAsm_ || out.inAsm_) return;
  const unsigned char* const a = in.Bytes();
  const unsigned char* const b = out.Bytes();
  const size_t n = in.s_.size(), m = out.s_.size();
  // Both tokenizers read with the same settings.
  const bool plainBraces = !in.nestedComments_;
  const bool skipComments = plainBraces && !in.commentsKept_;
  size_t p = in.pos_, q = out.pos_;
  // The last token taken in both; its kind a directive's where it is no
  // code token newer than the one the tokenizers hold.
  size_t startA = lastA, startB = lastB, size = 0;
  Kind kind = Kind::Directive;
  // Past blanks and brace comments that are no tokens, to what opens the
  // next token; false near the end. Whether a comment came between two
  // tokens counts only in an assembler block, and the block's ASM clears
  // the tokenizers' note of it: here it is not kept.
  const auto next = [skipComments](const unsigned char* t, size_t& i, size_t end) {
    for (;;) {
      // The blanks that lead sixteen bytes, at once; the token after them
      // has sixteen more at hand.
      if (i + 32 > end) return false;
      const __m128i space = _mm_set1_epi8(32), v = Load16(t + i);
      const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space)));
      const unsigned lead = static_cast<unsigned>(__builtin_ctz(~blanks));
      i += lead;
      if (lead == 16) continue;
      if (t[i] != '{' || !skipComments || t[i + 1] == '$') return true;
      const void* close = std::memchr(t + i + 1, '}', end - i - 1);
      i = close ? static_cast<size_t>(static_cast<const unsigned char*>(close) - t) + 1 : end;
    }
  };
  for (;;) {
    if (!next(a, p, n) || !next(b, q, m)) break;
    const unsigned char c = a[p];
    const Start opensA = Classes.start[c];
    if (opensA == WordStart || opensA == DigitStart) {
      const __m128i va = Load16(a + p);
      int run = SameAlnumRun(va, Load16(b + q));
      if (run < 0) break;
      size_t length = static_cast<size_t>(run);
      while (run == 16) {
        if (p + length + 16 > n || q + length + 16 > m) goto done;
        run = SameAlnumRun(Load16(a + p + length), Load16(b + q + length));
        if (run < 0) goto done;
        length += static_cast<size_t>(run);
      }
      if (IsAlnum(b[q + length])) break;  // the output's run goes on
      if (opensA == WordStart) {
        if (length >= 2 && length <= 6) {
          uint64_t key;
          _mm_storel_epi64(reinterpret_cast<__m128i*>(&key), _mm_and_si128(va, _mm_set1_epi8(static_cast<char>(0xDF))));
          // Digits come out below the letters and "_" stays: no block word's key.
          key &= Masks.of[length];
          if (key == Key("ASM")) break;  // the tokenizers go into the block
          blocks.TakeWord(static_cast<uint32_t>(length), key);
        } else {
          blocks.TakeOther();
        }
        kind = Kind::Word;
      } else {
        // A fraction or a signed exponent may go on past the run.
        const auto plainEnd = [](unsigned char e) { return e != '.' && e != '+' && e != '-'; };
        if (!plainEnd(a[p + length]) || !plainEnd(b[q + length])) break;
        blocks.TakeOther();
        kind = Kind::Number;
      }
      size = length;
    } else if (opensA == OtherStart || (opensA == ParenStart && a[p + 1] != '*') ||
               (opensA == SlashStart && a[p + 1] != '/')) {
      const unsigned char nextA = a[p + 1], nextB = b[q + 1];
      if (b[q] != c || (opensA != OtherStart && nextB == (opensA == ParenStart ? '*' : '/'))) break;
      const bool two = TwoCharSymbol(c, nextA);
      if (nextA != nextB && (two || TwoCharSymbol(c, nextB))) break;
      blocks.TakeOther();
      kind = Kind::Symbol;
      size = two ? 2 : 1;
    } else if (opensA == CaretStart) {
      // A dereference, where no control character can follow.
      if (b[q] != '^' || Tokenizer::ControlLetter(a[p + 1]) || Tokenizer::ControlLetter(b[q + 1])) break;
      blocks.TakeOther();
      kind = Kind::Symbol;
      size = 1;
    } else if ((opensA == DollarStart || (opensA == AtStart && a[p + 1] != '@' && b[q + 1] != '@')) && b[q] == c) {
      // "$" and a hexadecimal number's digits, "@" and a name: one token
      // with the run after it, or a symbol alone.
      if (p + 17 > n || q + 17 > m) break;
      const int run = SameAlnumRun(Load16(a + p + 1), Load16(b + q + 1));
      if (run < 0 || run == 16 || IsAlnum(b[q + 1 + static_cast<size_t>(run)])) break;
      blocks.TakeOther();
      kind = run == 0 ? Kind::Symbol : opensA == DollarStart ? Kind::Number : Kind::Word;
      size = 1 + static_cast<size_t>(run);
    } else if (opensA == BraceStart && plainBraces && b[q] == '{' && (a[p + 1] == '$') == (b[q + 1] == '$')) {
      // A directive, or a comment where comments are kept: the same bytes
      // pass here, any other pair goes to the tokenizers.
      const void* closeA = std::memchr(a + p + 1, '}', n - p - 1);  // "{}" closes at once
      const void* closeB = std::memchr(b + q + 1, '}', m - q - 1);
      if (!closeA || !closeB) break;
      const size_t length = static_cast<size_t>(static_cast<const unsigned char*>(closeA) - a) + 1 - p;
      if (length != static_cast<size_t>(static_cast<const unsigned char*>(closeB) - b) + 1 - q ||
          std::memcmp(a + p, b + q, length) != 0)
        break;
      blocks.TakeOther();
      if (kind != Kind::Directive) {
        // No code: the code token before it is the one a caret looks back at.
        in.lastCode_ = Token{kind, static_cast<uint32_t>(startA), static_cast<uint32_t>(startA + size)};
        out.lastCode_ = Token{kind, static_cast<uint32_t>(startB), static_cast<uint32_t>(startB + size)};
      }
      kind = Kind::Directive;
      size = length;
    } else {
      break;
    }
    startA = p;
    startB = q;
    p += size;
    q += size;
  }
done:
  in.pos_ = p;
  out.pos_ = q;
  lastA = static_cast<uint32_t>(startA);
  lastB = static_cast<uint32_t>(startB);
  if (kind != Kind::Directive) {
    in.lastCode_ = Token{kind, static_cast<uint32_t>(startA), static_cast<uint32_t>(startA + size)};
    out.lastCode_ = Token{kind, static_cast<uint32_t>(startB), static_cast<uint32_t>(startB + size)};
  }
#else
  (void)in, (void)out, (void)blocks, (void)lastA, (void)lastB;
#endif
}

// A comment's text exactly, but the layout writes every line end inside it
// as the output's line end, a repository form drops the blanks before one,
// and the lines after the first move with it: CR LF, CR and LF are one and
// the same line end, and blanks before a line end or the comment's end, or
// after a line end, do not count.
bool SameComment(std::string_view a, std::string_view b) {
  // Line by line: the blanks at a line's end do not count, nor those at the
  // start of every line but the first.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto lineEnd = [](std::string_view s, size_t e) {
    while (e < s.size() && s[e] != '\n' && s[e] != '\r') ++e;
    return e;
  };
  const auto nextLine = [](std::string_view s, size_t e) {
    return e + (s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n' ? 2 : 1);
  };
  size_t i = 0, j = 0;
  for (bool first = true;; first = false) {
    const size_t ea = lineEnd(a, i), eb = lineEnd(b, j);
    size_t sa = i, sb = j, ta = ea, tb = eb;
    if (!first) {
      while (sa < ea && blank(a[sa])) ++sa;
      while (sb < eb && blank(b[sb])) ++sb;
    }
    while (ta > sa && blank(a[ta - 1])) --ta;
    while (tb > sb && blank(b[tb - 1])) --tb;
    if (ta - sa != tb - sb || std::memcmp(a.data() + sa, b.data() + sb, ta - sa) != 0) return false;
    const bool moreA = ea < a.size(), moreB = eb < b.size();
    if (moreA != moreB) return false;
    if (!moreA) return true;
    i = nextLine(a, ea);
    j = nextLine(b, eb);
  }
}

// The divider line the layout writes before a heading.
constexpr std::string_view DividerLine =
    "{============================================================================}";

bool IsDivider(const Tokenizer& s, const Token& t) { return t.kind == Kind::Comment && s.Text(t) == DividerLine; }

// Strings and comments whose bytes differ may still be the same.
bool SameOtherwise(const Tokenizer& sa, const Token& a, const Tokenizer& sb, const Token& b) {
  switch (a.kind) {
    case Kind::String: return SameStringConstant(sa.Text(a), sb.Text(b));
    case Kind::Comment: return SameComment(sa.Text(a), sb.Text(b));
    default: return false;
  }
}

// Tokens other than words and numbers: most come out byte for byte.
bool SameText(const Tokenizer& sa, const Token& a, const Tokenizer& sb, const Token& b) {
  const uint32_t n = a.size();
  if (n != b.size()) return a.kind == Kind::String || a.kind == Kind::Comment ? SameOtherwise(sa, a, sb, b) : false;
  if (n <= 8) {
    if (Load(sa.Begin(a), n, sa.TextEnd()) == Load(sb.Begin(b), n, sb.TextEnd())) return true;
  } else if (std::memcmp(sa.Begin(a), sb.Begin(b), n) == 0) {
    return true;
  }
  return SameOtherwise(sa, a, sb, b);
}

// The next token that is no comment, from a copy of the tokenizer.
[[gnu::noinline]] bool NextCode(Tokenizer ahead, Token& t) {
  bool have;
  while ((have = ahead.Next(t)) && t.kind == Kind::Comment) {
  }
  return have;
}

}  // namespace

TokenCheck CheckTokens(std::string_view source, std::string_view output, bool commentsKept, bool objectPascal,
                       bool nestedComments) {
  // The mark at the start is no token, but it reads the file's strings as
  // UTF-8: one text without it is another program.
  if (source.starts_with(SourceMark) != output.starts_with(SourceMark))
    return {false, 1, 1, source.substr(0, source.starts_with(SourceMark) ? 3 : 0),
            output.substr(0, output.starts_with(SourceMark) ? 3 : 0)};
  // The two texts in lockstep, each tokenizer called at one place; each
  // side's last token taken, for the line where one ended first.
  Tokenizer in(source, commentsKept, objectPascal, nestedComments), out(output, commentsKept, objectPascal, nestedComments);
  Token a{}, b{};
  bool haveA = false, haveB = false, takeA = true, takeB = true;
  uint32_t lastA = 0, lastB = 0;
  OpenBlocks blocks;
  for (;;) {
    if (takeA && takeB) MatchPlainRun(in, out, blocks, lastA, lastB);
    if (takeA) haveA = in.Next(a);
    if (takeB) haveB = out.Next(b);
    takeA = takeB = true;
    if (!haveA && !haveB) return {};
    if (haveA && haveB && a.kind == b.kind) {
      bool same;
      uint64_t key = 0;  // a short word's, for the blocks
      const uint32_t n = a.size();
      if (a.kind == Kind::Word || a.kind == Kind::Number) {
        if (n != b.size()) {
          same = false;
        } else if (n <= 8) {
          key = Upper8(Load(in.Begin(a), n, in.TextEnd()));
          same = key == Upper8(Load(out.Begin(b), n, out.TextEnd()));
          if (a.kind != Kind::Word) key = 0;
        } else {
          same = EqualNoCase(in.Begin(a), in.TextEnd(), out.Begin(b), out.TextEnd(), n);
        }
      } else {
        same = a.kind == Kind::AsmBreak || SameText(in, a, out, b);
      }
      if (same) {
        blocks.Take(a, key);
        lastA = a.start;
        lastB = b.start;
        continue;
      }
    }
    // The layout writes its own divider before a heading, in place of one
    // an earlier run wrote.
    if (haveB && IsDivider(out, b)) {
      lastB = b.start;
      takeA = false;
      continue;
    }
    if (haveA && IsDivider(in, a)) {
      lastA = a.start;
      takeB = false;
      continue;
    }
    if (haveA && a.kind == Kind::Symbol && a.size() == 1 && source[a.start] == ';' && blocks.InVariantRecord()) {
      Token next{};
      if (NextCode(in, next) && WordKey(in, next) == Key("END")) {
        blocks.Take(a, 0);
        lastA = a.start;
        takeB = false;
        continue;
      }
    }
    // An assembler line break has no text of its own: it reads as a line end.
    const auto text = [](const Tokenizer& s, bool have, const Token& t) {
      return !have ? std::string_view() : t.kind == Kind::AsmBreak ? std::string_view("\n") : s.Text(t);
    };
    return {false, in.LineAt(haveA ? a.start : lastA), out.LineAt(haveB ? b.start : lastB), text(in, haveA, a),
            text(out, haveB, b)};
  }
}

}  // namespace quorlin
