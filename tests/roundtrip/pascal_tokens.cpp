#include "pascal_tokens.h"

#include <algorithm>
#include <cctype>
#include <array>

namespace quorlin::roundtrip {
namespace {

bool IsBlank(unsigned char c) { return c <= 32; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(unsigned char c) { return IsLetter(c) || IsDigit(c); }

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

// Words after which a "^" starts a control character (^M) rather than
// dereferencing: the reserved words but NIL ("nil^" is a dereference).
constexpr std::array<std::string_view, 50> ReservedWords = {
    "AND",    "ARRAY",   "ASM",       "BEGIN",       "CASE",      "CONST",     "CONSTRUCTOR",
    "DESTRUCTOR", "DIV", "DO",        "DOWNTO",      "ELSE",      "END",       "EXPORTS",
    "FILE",   "FOR",     "FUNCTION",  "GOTO",        "IF",        "IMPLEMENTATION", "IN",
    "INHERITED", "INLINE", "INTERFACE", "LABEL",     "LIBRARY",   "MOD",
    "NOT",    "OBJECT",  "OF",        "OR",          "PACKED",    "PROCEDURE", "PROGRAM",
    "RECORD", "REPEAT",  "SET",       "SHL",         "SHR",       "STRING",    "THEN",
    "TO",     "TYPE",    "UNIT",      "UNTIL",       "USES",      "VAR",       "WHILE",
    "WITH",   "XOR"};

bool IsReserved(std::string_view upper) {
  return std::find(ReservedWords.begin(), ReservedWords.end(), upper) != ReservedWords.end();
}

// Two-character operators are tried before single characters; the first
// seven are Turbo Pascal 7's own.
constexpr std::array<std::string_view, 15> TwoCharSymbols = {
    ":=", "<=", ">=", "<>", "..", "(.", ".)", "><", "**", "+=", "-=", "*=", "/=", "<<", ">>"};
constexpr std::size_t TurboPascal7Symbols = 7;

class Tokenizer {
 public:
  Tokenizer(std::string_view s, Syntax syntax, Comments comments, Nesting nesting)
      : S(s), Successors(syntax == Syntax::Successors), KeepComments(comments == Comments::Kept),
        Nested(nesting == Nesting::Nested) {}

  std::vector<Token> Run() {
    while (Pos < S.size()) {
      const unsigned char c = At(Pos);
      if (IsBlank(c)) {
        if (c == '\n') {
          ++Line;
          GapBreak = true;
        }
        ++Pos;
      } else if (c == '{') {
        Brace();
      } else if (c == '(' && At(Pos + 1) == '*') {
        ParenStar();
      } else if (c == '/' && At(Pos + 1) == '/') {
        // Up to the line end, CR or LF.
        StartLine = Line;
        const std::size_t start = Pos;
        while (Pos < S.size() && At(Pos) != '\n' && At(Pos) != '\r') ++Pos;
        Comment(start);
      } else if (c == '\'' || c == '"' || (c == '#' && (IsDigit(At(Pos + 1)) || At(Pos + 1) == '$')) ||
                 (c == '^' && ControlCaretHere())) {
        StringRun();
      } else if (IsLetter(c) || (c == '@' && (At(Pos + 1) == '@' || IsAlnum(At(Pos + 1))))) {
        WordRun();
      } else if (IsDigit(c) || (c == '$' && IsAlnum(At(Pos + 1))) ||
                 (Successors && (c == '%' || c == '&') && IsAlnum(At(Pos + 1)))) {
        NumberRun();
      } else {
        SymbolRun();
      }
    }
    MarkDroppableSemicolons();
    return std::move(Tokens);
  }

 private:
  unsigned char At(std::size_t i) const { return i < S.size() ? static_cast<unsigned char>(S[i]) : 0; }

  void Emit(TokenKind kind, std::size_t start, std::string key) {
    Token t{kind, std::move(key), std::string(S.substr(start, Pos - start)), StartLine};
    const bool closesAsm = InAsm && kind == TokenKind::Word && t.Key == "END";
    // The line end token goes after any comments, right before the code.
    if (InAsm && GapBreak && !closesAsm && CodeTokens > AsmStart && SeparatesAsm(Tokens[CodeTokens - 1]) &&
        SeparatesAsm(t))
      Tokens.push_back(Token{TokenKind::Symbol, LineEndKey, LineEndKey, StartLine});
    GapBreak = false;
    if (closesAsm) {
      InAsm = false;
    } else if (!InAsm && kind == TokenKind::Word && t.Key == "ASM") {
      InAsm = true;
      AsmStart = Tokens.size() + 1;
    }
    Tokens.push_back(std::move(t));
    CodeTokens = Tokens.size();
    if (kind != TokenKind::Directive) LastCode = Tokens.size();
  }

  // An ordinary comment from start to Pos: an instruction break in an
  // assembler block, and a token of its own when comments are kept.
  void Comment(std::size_t start) {
    GapBreak = true;
    if (!KeepComments) return;
    // Blanks before a line end or at the end of its text do not count: the
    // repository forms drop them. Nor do those after a line end: the lines
    // after the first move with it.
    std::string key;
    const auto dropBlanks = [&key] {
      while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    };
    for (std::size_t i = start; i < Pos; ++i) {
      const char c = S[i];
      if (c == '\r' || c == '\n') {
        dropBlanks();
        key += '\n';
        if (c == '\r' && i + 1 < Pos && S[i + 1] == '\n') ++i;
        while (i + 1 < Pos && (S[i + 1] == ' ' || S[i + 1] == '\t')) ++i;
      } else {
        key += c;
      }
    }
    dropBlanks();
    Tokens.push_back(Token{TokenKind::Comment, std::move(key), std::string(S.substr(start, Pos - start)), StartLine});
  }

  // In an assembler block a line end or a comment ends an instruction, so
  // one lost between two instructions joins them. Where a ";", a directive
  // or a label's ":" stands, the line end adds nothing.
  static bool SeparatesAsm(const Token& t) {
    return t.Kind != TokenKind::Directive && t.Key != ";" && t.Key != ":";
  }

  // Advances over S[Pos..end), counting line ends.
  void Skip(std::size_t end) {
    end = std::min(end, S.size());
    Line += static_cast<std::size_t>(std::count(S.begin() + Pos, S.begin() + end, '\n'));
    Pos = end;
  }

  // Where the comment of this opening and close that opens at Pos closes,
  // or npos. Nested, a further opening of its kind opens a level, unless
  // its last character begins a close: "(*)" closes one. A directive in
  // braces nests too, one in "(*$ *)" does not.
  std::size_t CloseOf(std::string_view open, std::string_view close) const {
    std::size_t i = Pos + open.size();
    if (!Nested || (open.size() == 2 && At(i) == '$')) return S.find(close, i);
    for (int depth = 1; i < S.size(); ++i) {
      if (S.compare(i, close.size(), close) == 0) {
        if (--depth == 0) return i;
        i += close.size() - 1;
      } else if (S.compare(i, open.size(), open) == 0 && S.compare(i + open.size() - 1, close.size(), close) != 0) {
        ++depth;
        i += open.size() - 1;
      }
    }
    return std::string_view::npos;
  }

  void Brace() {
    StartLine = Line;
    const std::size_t start = Pos;
    const std::size_t close = CloseOf("{", "}");
    Skip(close == std::string_view::npos ? S.size() : close + 1);
    if (At(start + 1) == '$')
      Emit(TokenKind::Directive, start, std::string(S.substr(start, Pos - start)));
    else
      Comment(start);
  }

  // "(*" ends at the first "*)" after the opening pair, so "(*)" does not
  // close itself.
  void ParenStar() {
    StartLine = Line;
    const std::size_t start = Pos;
    const std::size_t close = CloseOf("(*", "*)");
    Skip(close == std::string_view::npos ? S.size() : close + 2);
    if (At(start + 2) == '$')
      Emit(TokenKind::Directive, start, std::string(S.substr(start, Pos - start)));
    else
      Comment(start);
  }

  // "^" followed by a character is a control character unless it follows
  // something that can be dereferenced: an identifier, ")", "]" or another
  // dereference.
  // Turbo Pascal's ^c control characters: a letter or one of @[\]^_.
  static bool ControlLetter(unsigned char c) {
    return IsLetter(c) || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_';
  }

  bool ControlCaretHere() const {
    if (Pos + 1 >= S.size() || !ControlLetter(At(Pos + 1))) return false;
    // A comment or directive right after the caret: "^{$ENDIF}T" is a pointer type.
    if (At(Pos + 1) == '{' || (At(Pos + 1) == '(' && At(Pos + 2) == '*')) return false;
    if (LastCode == 0) return true;
    const Token& p = Tokens[LastCode - 1];
    switch (p.Kind) {
      case TokenKind::Word: return IsReserved(p.Key);
      case TokenKind::Number: return false;
      case TokenKind::Symbol: return p.Key != ")" && p.Key != "]" && p.Key != "^" && p.Key != ".)";
      default: return true;
    }
  }

  // Quoted pieces, #n and ^c written without a gap are one constant.
  void StringRun() {
    StartLine = Line;
    const std::size_t start = Pos;
    std::string key;
    for (;;) {
      const unsigned char c = At(Pos);
      if (Pos < S.size() && (c == '\'' || c == '"')) {
        const std::size_t piece = Pos;
        ++Pos;
        for (;;) {
          while (Pos < S.size() && At(Pos) != c) ++Pos;
          if (Pos >= S.size()) break;
          ++Pos;
          if (At(Pos) != c || Pos >= S.size()) break;
          ++Pos;  // doubled quote stays inside the piece
        }
        const std::string_view text = S.substr(piece, Pos - piece);
        Line += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        key += text;
      } else if (c == '#' && (IsDigit(At(Pos + 1)) || At(Pos + 1) == '$')) {
        // #13 takes decimal digits only, #$0D hexadecimal ones: "#13x" is #13 then x.
        const std::size_t piece = Pos;
        const bool hex = At(Pos + 1) == '$';
        Pos += 2;
        while (hex ? std::isxdigit(At(Pos)) : IsDigit(At(Pos))) ++Pos;
        key += Upper(S.substr(piece, Pos - piece));
      } else if (c == '^' && Pos + 1 < S.size() && ControlLetter(At(Pos + 1))) {
        key += '^';
        key += Upper(S.substr(Pos + 1, 1));
        Pos += 2;
      } else {
        break;
      }
    }
    Emit(TokenKind::String, start, std::move(key));
  }

  void WordRun() {
    StartLine = Line;
    const std::size_t start = Pos;
    while (At(Pos) == '@') ++Pos;
    while (IsAlnum(At(Pos))) ++Pos;
    Emit(TokenKind::Word, start, Upper(S.substr(start, Pos - start)));
  }

  // Decimal and real numbers, $hex and the assembler's 0FFh / 1010b forms:
  // a number runs over every letter and digit, so "21h" stays whole. The
  // successors' %binary, &octal and &escaped words are kept whole too:
  // "% 0101" no longer compiles.
  void NumberRun() {
    StartLine = Line;
    const std::size_t start = Pos;
    const bool hex = At(Pos) == '$' || At(Pos) == '%' || At(Pos) == '&';
    if (hex) ++Pos;
    while (IsAlnum(At(Pos))) ++Pos;
    if (!hex) {
      std::size_t digits = start;  // where the digits before an exponent begin
      if (At(Pos) == '.' && IsDigit(At(Pos + 1))) {
        digits = ++Pos;
        while (IsAlnum(At(Pos))) ++Pos;
      }
      // A signed exponent follows digits and a single E: "5E-3", not "5AE-3".
      const unsigned char last = At(Pos - 1);
      bool onlyDigits = Pos - digits >= 2;
      for (std::size_t i = digits; onlyDigits && i + 1 < Pos; ++i) onlyDigits = IsDigit(At(i));
      if (onlyDigits && (last == 'E' || last == 'e') && (At(Pos) == '+' || At(Pos) == '-') && IsDigit(At(Pos + 1))) {
        ++Pos;
        while (IsAlnum(At(Pos))) ++Pos;
      }
    }
    Emit(TokenKind::Number, start, Upper(S.substr(start, Pos - start)));
  }

  void SymbolRun() {
    StartLine = Line;
    const std::size_t start = Pos;
    std::size_t len = 1;
    if (Pos + 1 < S.size()) {
      const std::string_view two = S.substr(Pos, 2);
      const auto end = Successors ? TwoCharSymbols.end() : TwoCharSymbols.begin() + TurboPascal7Symbols;
      if (std::find(TwoCharSymbols.begin(), end, two) != end) len = 2;
    }
    Pos += len;
    Emit(TokenKind::Symbol, start, std::string(S.substr(start, len)));
  }

  // The variant part of a record has no END of its own; the formatter's
  // variant rule drops a ";" that stands directly before the record's END.
  void MarkDroppableSemicolons() {
    enum class Block { Begin, Case, Record, Object, Asm };
    struct Open {
      Block Kind;
      bool Variant;
    };
    std::vector<Open> stack;
    // The token before i that is not a comment, or none.
    const auto before = [&](std::size_t i) -> Token* {
      while (i-- > 0)
        if (Tokens[i].Kind != TokenKind::Comment) return &Tokens[i];
      return nullptr;
    };
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
      const Token& t = Tokens[i];
      if (t.Kind != TokenKind::Word) continue;
      const bool inAsm = !stack.empty() && stack.back().Kind == Block::Asm;
      if (inAsm && t.Key != "END") continue;
      if (t.Key == "BEGIN") {
        stack.push_back({Block::Begin, false});
      } else if (t.Key == "ASM") {
        stack.push_back({Block::Asm, false});
      } else if (t.Key == "RECORD") {
        stack.push_back({Block::Record, false});
      } else if (t.Key == "OBJECT") {
        if (before(i) == nullptr || before(i)->Key != "OF") stack.push_back({Block::Object, false});
      } else if (t.Key == "CASE") {
        if (!stack.empty() && stack.back().Kind == Block::Record)
          stack.back().Variant = true;
        else
          stack.push_back({Block::Case, false});
      } else if (t.Key == "END") {
        Token* p = before(i);
        if (!stack.empty() && stack.back().Kind == Block::Record && stack.back().Variant && p != nullptr &&
            p->Kind == TokenKind::Symbol && p->Key == ";")
          p->DroppableSemicolon = true;
        if (!stack.empty()) stack.pop_back();
      }
    }
  }

  std::string_view S;
  bool Successors;
  bool KeepComments;
  bool Nested;
  std::size_t Pos = 0;
  std::size_t Line = 1;
  std::size_t StartLine = 1;
  std::size_t LastCode = 0;  // 1 + index of the last token that is not a directive
  bool InAsm = false;
  std::size_t AsmStart = 0;  // tokens before this index precede the block's first word
  bool GapBreak = false;     // a line end or comment since the last token
  std::size_t CodeTokens = 0;  // 1 + index of the last token that is not a comment
  std::vector<Token> Tokens;
};

bool Same(const Token& a, const Token& b) { return a.Kind == b.Kind && a.Key == b.Key; }

std::string_view SourceLine(std::string_view s, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < line; ++n) {
    const std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  std::size_t end = s.find('\n', start);
  if (end == std::string_view::npos) end = s.size();
  if (end > start && s[end - 1] == '\r') --end;
  return s.substr(start, std::min<std::size_t>(end - start, 240));
}

std::string Around(const std::vector<Token>& t, std::size_t at) {
  std::string r;
  const std::size_t from = at >= 5 ? at - 5 : 0;
  for (std::size_t i = from; i < std::min(t.size(), at + 6); ++i) {
    if (!r.empty()) r += ' ';
    if (i == at) r += ">>";
    r += t[i].Raw.size() > 60 ? t[i].Raw.substr(0, 60) + "..." : t[i].Raw;
    if (i == at) r += "<<";
  }
  if (at >= t.size()) r += (r.empty() ? "" : " ") + std::string(">><end of file><<");
  return r;
}

std::string Side(std::string_view name, const std::vector<Token>& t, std::size_t at, std::string_view source) {
  std::string r(name);
  if (at < t.size()) {
    r += ":" + std::to_string(t[at].Line) + ": ";
    r += "tokens: " + Around(t, at) + "\n";
    r += "    line: " + std::string(SourceLine(source, t[at].Line)) + "\n";
  } else {
    r += ": tokens: " + Around(t, at) + "\n";
  }
  return r;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view source, Syntax syntax, Comments comments, Nesting nesting) {
  return Tokenizer(source, syntax, comments, nesting).Run();
}

Difference CompareTokens(const std::vector<Token>& in, const std::vector<Token>& out,
                         const std::vector<std::string>* instructionWords) {
  Difference d;
  // A line end of an assembler block before anything that is not an
  // instruction word of the list, nor a label: code for another processor
  // or a later x86.
  const auto foreignBreak = [&](const std::vector<Token>& t, std::size_t k) {
    if (instructionWords == nullptr || k >= t.size() || t[k].Key != LineEndKey) return false;
    if (k + 1 >= t.size() || t[k + 1].Kind != TokenKind::Word) return true;
    if (k + 2 < t.size() && t[k + 2].Key == ":") return false;
    return std::find(instructionWords->begin(), instructionWords->end(), t[k + 1].Key) == instructionWords->end();
  };
  std::size_t i = 0, j = 0;
  for (;;) {
    if (i < in.size() && j < out.size() && Same(in[i], out[j])) {
      ++i;
      ++j;
    } else if (i < in.size() && in[i].DroppableSemicolon) {
      ++i;
      ++d.DroppedSemicolons;
    } else if (j < out.size() && out[j].Kind == TokenKind::Comment && out[j].Key == DividerText) {
      ++j;
      ++d.AddedDividers;
    } else if (i < in.size() && in[i].Kind == TokenKind::Comment && in[i].Key == DividerText) {
      // One of an earlier run, replaced by the one written before the heading.
      ++i;
      ++d.ReplacedDividers;
    } else if (foreignBreak(in, i) || foreignBreak(out, j)) {
      if (d.ForeignBreaks++ == 0) {
        d.ForeignInIndex = i;
        d.ForeignOutIndex = j;
      }
      if (foreignBreak(in, i))
        ++i;
      else
        ++j;
    } else {
      break;
    }
  }
  d.Equal = i == in.size() && j == out.size();
  d.InIndex = i;
  d.OutIndex = j;
  return d;
}

std::string DescribeDifference(const Difference& d, const std::vector<Token>& in, std::string_view inSource,
                               std::string_view inName, const std::vector<Token>& out,
                               std::string_view outSource, std::string_view outName) {
  if (d.Equal) return "token sequences equal\n";
  std::string r = "first token difference (token " + std::to_string(d.InIndex + 1) + " of " +
                  std::string(inName) + ", token " + std::to_string(d.OutIndex + 1) + " of " +
                  std::string(outName) + ")\n";
  r += "  " + Side(inName, in, d.InIndex, inSource);
  r += "  " + Side(outName, out, d.OutIndex, outSource);
  return r;
}

}  // namespace quorlin::roundtrip
