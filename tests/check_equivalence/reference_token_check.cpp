// The safety check of the tokens as it was before it became one streaming
// pass: the queue of tokens, the look-ahead vector, a line on every token.
// Kept unchanged as the reference the streaming check must agree with, on
// every verdict, line and token it reports.
#include "check_equivalence/reference_token_check.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorlin::reference {

namespace {

enum class Kind : uint8_t { Word, Number, String, Symbol, Directive, Comment, AsmBreak };

struct Token {
  Kind kind;
  uint32_t start, end;  // the token's bytes in its text; none for AsmBreak
  int32_t line;
};

// Character classes by table: the check reads every byte of two texts.
enum : uint8_t { Letter = 1, Digit = 2, HexLetter = 4 };
constexpr struct ClassTable {
  uint8_t of[256] = {};
  char upper[256] = {};
  constexpr ClassTable() {
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = of[c + 32] = Letter;
    of[static_cast<unsigned char>('_')] = Letter;
    for (int c = '0'; c <= '9'; ++c) of[c] = Digit;
    for (int c = 'A'; c <= 'F'; ++c) of[c] = of[c + 32] = Letter | HexLetter;
  }
} Classes;

bool IsLetter(unsigned char c) { return Classes.of[c] & Letter; }
bool IsDigit(unsigned char c) { return Classes.of[c] & Digit; }
bool IsAlnum(unsigned char c) { return Classes.of[c] & (Letter | Digit); }
bool IsHexDigit(unsigned char c) { return Classes.of[c] & (Digit | HexLetter); }
char Upper(char c) { return Classes.upper[static_cast<unsigned char>(c)]; }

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
bool TwoCharSymbol(unsigned char a, unsigned char b) {
  switch (a) {
    case ':': return b == '=';
    case '<': return b == '=' || b == '>' || b == '<';
    case '>': return b == '=' || b == '>' || b == '<';
    case '.': return b == '.' || b == ')';
    case '(': return b == '.';
    case '+':
    case '-':
    case '/': return b == '=';
    case '*': return b == '=' || b == '*';
    default: return false;
  }
}

// The UTF-8 byte-order mark: the compiler passes over it at the start of a
// text only; anywhere else it is a token, which it refuses.
constexpr std::string_view SourceMark = "\xEF\xBB\xBF";

bool IsBinaryDigit(unsigned char c) { return c == '0' || c == '1'; }
bool IsOctalDigit(unsigned char c) { return c >= '0' && c <= '7'; }

// The prefixes Free Pascal's objfpc and Delphi modes read: "&" before a
// name makes a reserved word a name (&end), "%" and "&" before digits
// write binary and octal numbers. Each is one token with what follows.
struct DialectPrefix {
  unsigned char prefix;
  bool (*takes)(unsigned char);
  Kind kind;
};
constexpr DialectPrefix DialectPrefixes[] = {
    {'&', IsLetter, Kind::Word}, {'&', IsOctalDigit, Kind::Number}, {'%', IsBinaryDigit, Kind::Number}};

// The text's tokens one at a time.
class Tokenizer {
 public:
  Tokenizer(std::string_view s, bool commentsKept, bool objectPascal, bool nestedComments)
      : s_(s), commentsKept_(commentsKept), objectPascal_(objectPascal), nestedComments_(nestedComments),
        pos_(s.starts_with(SourceMark) ? SourceMark.size() : 0) {}

  bool Next(Token& t) {
    while (queued_ == 0 && pos_ < s_.size()) Step();
    if (queued_ == 0) return false;
    t = queue_[0];
    queue_[0] = queue_[1];
    --queued_;
    return true;
  }
  std::string_view Text(const Token& t) const { return s_.substr(t.start, t.end - t.start); }

 private:
  unsigned char At(size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }

  void Step() {
    const unsigned char c = At(pos_);
    const unsigned char next = At(pos_ + 1);
    if (c <= 32) {
      // The whole run of blanks at once.
      do {
        if (s_[pos_] == '\n') {
          ++line_;
          gapBreak_ = true;
        }
      } while (++pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= 32);
    } else if (c == '{') {
      Comment(1, CommentClose("{", "}"), 1);
    } else if (c == '(' && next == '*') {
      Comment(2, CommentClose("(*", "*)"), 2);
    } else if (c == '/' && next == '/') {
      const size_t start = Begin();
      while (pos_ < s_.size() && At(pos_) != '\n' && At(pos_) != '\r') ++pos_;
      OrdinaryComment(start);
    } else if (c == '\'' || c == '"' || (c == '#' && (IsDigit(next) || next == '$')) ||
               (c == '^' && ControlCaretHere())) {
      StringConstant();
    } else if (IsLetter(c) || (c == '@' && (next == '@' || IsAlnum(next)))) {
      const size_t start = Begin();
      while (At(pos_) == '@') ++pos_;
      SkipAlnum();
      Emit(Kind::Word, start);
    } else if (IsDigit(c) || (c == '$' && IsAlnum(next))) {
      Number();
    } else if (const DialectPrefix* d = objectPascal_ ? PrefixAt(c, next) : nullptr) {
      const size_t start = Begin();
      ++pos_;
      SkipAlnum();
      Emit(d->kind, start);
    } else {
      const size_t start = Begin();
      const bool mark = c == 0xEF && s_.substr(pos_).starts_with(SourceMark);
      pos_ += mark ? SourceMark.size() : TwoCharSymbol(c, next) ? 2 : 1;
      Emit(Kind::Symbol, start);
    }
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

  static const DialectPrefix* PrefixAt(unsigned char c, unsigned char next) {
    for (const DialectPrefix& d : DialectPrefixes)
      if (d.prefix == c && d.takes(next)) return &d;
    return nullptr;
  }

  void SkipAlnum() {
    while (pos_ < s_.size() && IsAlnum(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  size_t Begin() {
    startLine_ = line_;
    return pos_;
  }

  // Up to its close (or the end of the text): a directive when "$" follows
  // the opening, else an ordinary comment.
  void Comment(size_t open, size_t close, size_t closeLength) {
    const size_t start = Begin();
    const size_t end = close == std::string_view::npos ? s_.size() : close + closeLength;
    for (const char* p = s_.data() + pos_; (p = static_cast<const char*>(std::memchr(p, '\n', s_.data() + end - p)));
         ++p)
      ++line_;
    pos_ = end;
    if (At(start + open) == '$') {
      Emit(Kind::Directive, start);
    } else {
      OrdinaryComment(start);
    }
  }

  // Ends an assembler instruction like a line end; a token of its own when
  // the layout keeps comments. Not through Emit: it is no code, so it
  // neither takes nor gives an instruction break.
  void OrdinaryComment(size_t start) {
    gapBreak_ = true;
    if (commentsKept_)
      queue_[queued_++] = Token{Kind::Comment, static_cast<uint32_t>(start), static_cast<uint32_t>(pos_), startLine_};
  }

  // Turbo Pascal's ^c control characters: a letter or one of @[\]^_.
  static bool ControlLetter(unsigned char c) {
    return IsLetter(c) || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_';
  }

  // A "^" is a dereference after what can be dereferenced: an identifier,
  // ")", "]", ".)" or another "^".
  bool ControlCaretHere() const {
    if (pos_ + 1 >= s_.size() || !ControlLetter(At(pos_ + 1))) return false;
    if (!haveLastCode_) return true;
    const std::string_view last = s_.substr(lastCode_.start, lastCode_.end - lastCode_.start);
    switch (lastCode_.kind) {
      case Kind::Word: return IsReserved(last);
      case Kind::Number: return false;
      case Kind::Symbol: return last != ")" && last != "]" && last != "^" && last != ".)";
      default: return true;
    }
  }

  // Quoted pieces, #n and ^c written without a gap are one constant.
  void StringConstant() {
    const size_t start = Begin();
    for (;;) {
      const unsigned char c = At(pos_);
      if (pos_ < s_.size() && (c == '\'' || c == '"')) {
        ++pos_;
        for (;;) {
          while (pos_ < s_.size() && At(pos_) != c) {
            if (s_[pos_] == '\n') ++line_;
            ++pos_;
          }
          if (pos_ >= s_.size()) break;
          ++pos_;
          if (pos_ >= s_.size() || At(pos_) != c) break;
          ++pos_;  // a doubled quote stays inside
        }
      } else if (c == '#' && (IsDigit(At(pos_ + 1)) || At(pos_ + 1) == '$')) {
        // #13 takes decimal digits only, #$0D hexadecimal ones.
        const bool hex = At(pos_ + 1) == '$';
        pos_ += 2;
        while (hex ? IsHexDigit(At(pos_)) : IsDigit(At(pos_))) ++pos_;
      } else if (c == '^' && pos_ + 1 < s_.size() && ControlLetter(At(pos_ + 1))) {
        pos_ += 2;
      } else {
        break;
      }
    }
    Emit(Kind::String, start);
  }

  // Decimal and real numbers, $hex, and the assembler's 0FFh and 1010b: a
  // number runs over every letter and digit. A signed exponent follows
  // digits and one E: "5E-3", not "5AE-3".
  void Number() {
    const size_t start = Begin();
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
    Emit(Kind::Number, start);
  }

  // In an assembler block a line end or comment between two instructions
  // ends the first: it is a token there, unless a ";", a ":" or a directive
  // stands on either side of it.
  static bool SeparatesAsm(Kind kind, std::string_view text) {
    return kind != Kind::Directive && text != ";" && text != ":";
  }

  void Emit(Kind kind, size_t start) {
    const Token t{kind, static_cast<uint32_t>(start), static_cast<uint32_t>(pos_), startLine_};
    const std::string_view text = Text(t);
    const bool word3 = kind == Kind::Word && text.size() == 3;
    const bool closesAsm = inAsm_ && word3 && EqualNoCase(text, "END");
    if (inAsm_ && gapBreak_ && !closesAsm && asmTokens_ > 0 && lastSeparates_ && SeparatesAsm(kind, text))
      queue_[queued_++] = Token{Kind::AsmBreak, t.start, t.start, startLine_};
    gapBreak_ = false;
    if (closesAsm) {
      inAsm_ = false;
    } else if (inAsm_) {
      ++asmTokens_;
    } else if (word3 && EqualNoCase(text, "ASM")) {
      inAsm_ = true;
      asmTokens_ = 0;
    }
    if (inAsm_ || closesAsm) lastSeparates_ = SeparatesAsm(kind, text);
    if (kind != Kind::Directive) {
      lastCode_ = t;
      haveLastCode_ = true;
    }
    queue_[queued_++] = t;
  }

  std::string_view s_;
  bool commentsKept_;
  bool objectPascal_;
  bool nestedComments_;
  size_t pos_ = 0;
  int32_t line_ = 1;
  int32_t startLine_ = 1;
  bool gapBreak_ = false;  // a line end or comment since the last token
  bool inAsm_ = false;
  size_t asmTokens_ = 0;   // tokens since the block's ASM
  bool lastSeparates_ = false;
  Token lastCode_{};       // the last token that is not a directive
  bool haveLastCode_ = false;
  Token queue_[2];
  int queued_ = 0;
};

// A tokenizer with a look at the token after the current one.
// A tokenizer with a look at the tokens after the current one: past a run
// of comments, when they are kept.
class TokenStream {
 public:
  TokenStream(std::string_view s, bool commentsKept, bool objectPascal, bool nestedComments)
      : tokens_(s, commentsKept, objectPascal, nestedComments) {}
  const Token* Peek(size_t i) {
    while (buffer_.size() - head_ <= i) {
      Token t;
      if (!tokens_.Next(t)) return nullptr;
      buffer_.push_back(t);
    }
    return &buffer_[head_ + i];
  }
  // The first token from i on that is not a comment.
  const Token* PeekCode(size_t i) {
    const Token* t;
    while ((t = Peek(i)) && t->kind == Kind::Comment) ++i;
    return t;
  }
  void Drop() {
    lastLine_ = buffer_[head_].line;
    if (++head_ == buffer_.size()) {
      buffer_.clear();
      head_ = 0;
    }
  }
  std::string_view Text(const Token& t) const { return tokens_.Text(t); }
  int32_t LastLine() const { return lastLine_; }

 private:
  Tokenizer tokens_;
  std::vector<Token> buffer_;
  size_t head_ = 0;
  int32_t lastLine_ = 1;
};

// The blocks open in the source, to tell the one ";" the layout drops: the
// one directly before the END of a record whose variant part is open.
class OpenBlocks {
 public:
  void Take(const Token& t, std::string_view text) {
    // Only words of two to six letters open or close a block.
    if (t.kind == Kind::Word && text.size() >= 2 && text.size() <= 6 && !(InAsm() && !EqualNoCase(text, "END"))) {
      if (EqualNoCase(text, "BEGIN")) {
        stack_.push_back({Block::Begin, false});
      } else if (EqualNoCase(text, "ASM")) {
        stack_.push_back({Block::Asm, false});
      } else if (EqualNoCase(text, "RECORD")) {
        stack_.push_back({Block::Record, false});
      } else if (EqualNoCase(text, "OBJECT")) {
        if (!previousOf_) stack_.push_back({Block::Object, false});  // "procedure of object" opens nothing
      } else if (EqualNoCase(text, "CASE")) {
        if (!stack_.empty() && stack_.back().kind == Block::Record) {
          stack_.back().variant = true;
        } else {
          stack_.push_back({Block::Case, false});
        }
      } else if (EqualNoCase(text, "END")) {
        if (!stack_.empty()) stack_.pop_back();
      }
    }
    previousOf_ = t.kind == Kind::Word && EqualNoCase(text, "OF");
  }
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

// A comment's text exactly, but the layout writes every line end inside it
// as the output's line end, a repository form drops the blanks before one,
// and the lines after the first move with it: CR LF, CR and LF are one and
// the same line end, and blanks before a line end or the comment's end, or
// after a line end, do not count.
bool SameComment(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  const auto lineEnd = [](std::string_view s, size_t& k) {
    if (s[k] == '\n') return ++k, true;
    if (s[k] != '\r') return false;
    if (++k < s.size() && s[k] == '\n') ++k;
    return true;
  };
  const auto passTrailingBlanks = [](std::string_view s, size_t& k) {
    size_t e = k;
    while (e < s.size() && (s[e] == ' ' || s[e] == '\t')) ++e;
    if (e == s.size() || s[e] == '\n' || s[e] == '\r') k = e;
  };
  const auto passLeadingBlanks = [](std::string_view s, size_t& k) {
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
  };
  for (;;) {
    passTrailingBlanks(a, i);
    passTrailingBlanks(b, j);
    if (i >= a.size() || j >= b.size()) break;
    const bool endA = lineEnd(a, i), endB = lineEnd(b, j);
    if (endA != endB) return false;
    if (!endA && a[i++] != b[j++]) return false;
    if (endA) {
      passLeadingBlanks(a, i);
      passLeadingBlanks(b, j);
    }
  }
  return i == a.size() && j == b.size();
}

// The divider line the layout writes before a heading.
constexpr std::string_view DividerLine =
    "{============================================================================}";

bool IsDivider(const Token& t, std::string_view text) { return t.kind == Kind::Comment && text == DividerLine; }

bool SameToken(const Token& a, std::string_view textA, const Token& b, std::string_view textB) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::Word:
    case Kind::Number: return EqualNoCase(textA, textB);
    case Kind::String: return SameStringConstant(textA, textB);
    case Kind::Comment: return SameComment(textA, textB);
    case Kind::AsmBreak: return true;
    default: return textA == textB;
  }
}

}  // namespace

TokenCheck CheckTokens(std::string_view source, std::string_view output, bool commentsKept, bool objectPascal,
                       bool nestedComments) {
  // The mark at the start is no token, but it reads the file's strings as
  // UTF-8: one text without it is another program.
  if (source.starts_with(SourceMark) != output.starts_with(SourceMark))
    return {false, 1, 1, source.substr(0, source.starts_with(SourceMark) ? 3 : 0),
            output.substr(0, output.starts_with(SourceMark) ? 3 : 0)};
  TokenStream in(source, commentsKept, objectPascal, nestedComments),
      out(output, commentsKept, objectPascal, nestedComments);
  OpenBlocks blocks;
  for (;;) {
    const Token* a = in.Peek(0);
    const Token* b = out.Peek(0);
    if (!a && !b) return {};
    if (a && b && SameToken(*a, in.Text(*a), *b, out.Text(*b))) {
      blocks.Take(*a, in.Text(*a));
      in.Drop();
      out.Drop();
      continue;
    }
    // The layout writes its own divider before a heading, in place of one
    // an earlier run wrote.
    if (b && IsDivider(*b, out.Text(*b))) {
      out.Drop();
      continue;
    }
    if (a && IsDivider(*a, in.Text(*a))) {
      in.Drop();
      continue;
    }
    if (a && a->kind == Kind::Symbol && in.Text(*a) == ";" && blocks.InVariantRecord()) {
      const Token semicolon = *a;
      const Token* next = in.PeekCode(1);
      if (next && next->kind == Kind::Word && EqualNoCase(in.Text(*next), "END")) {
        blocks.Take(semicolon, ";");
        in.Drop();
        continue;
      }
      a = in.Peek(0);
    }
    // An assembler line break has no text of its own: it reads as a line end.
    const auto text = [](const TokenStream& s, const Token* t) {
      return !t ? std::string_view() : t->kind == Kind::AsmBreak ? std::string_view("\n") : s.Text(*t);
    };
    return {false, a ? a->line : in.LastLine(), b ? b->line : out.LastLine(), text(in, a), text(out, b)};
  }
}

}  // namespace quorlin::reference
