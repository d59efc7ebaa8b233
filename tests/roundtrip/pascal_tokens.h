// A small Turbo Pascal tokenizer of the round-trip checker. It is written
// apart from the engine on purpose: a check that shared the formatter's
// scanner would share its mistakes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin::roundtrip {

enum class TokenKind { Word, Number, String, Symbol, Directive, Comment };

struct Token {
  TokenKind Kind;
  // What two tokens are compared by: letter case removed where the language
  // ignores it (words, numbers, control-character letters); strings,
  // directives and comments exact, but a comment's line ends all read LF
  // and the blanks before them or at its end do not count.
  std::string Key;
  std::string Raw;
  std::size_t Line;  // 1-based
  // Set on a ";" that directly precedes the END of a record whose variant
  // part is open: the formatter drops that one, as Pascal does not need it.
  bool DroppableSemicolon = false;
};

// Turbo Pascal 7 alone, or with the tokens its successors added: %binary,
// &octal and &keyword forms and the operators "**", "><", "+=", "-=", "*=",
// "/=", "<<", ">>". Sources written for the successors keep these whole; in
// Turbo Pascal 7 their characters are separate tokens.
enum class Syntax { TurboPascal7, Successors };

// Ordinary comments are passed over, or with Kept each is a token of its
// own (for a formatter that keeps them).
enum class Comments { Dropped, Kept };

// Free Pascal's objfpc mode nests comments of one kind: { { } } is one.
enum class Nesting { Flat, Nested };

std::vector<Token> Tokenize(std::string_view source, Syntax syntax = Syntax::Successors,
                            Comments comments = Comments::Dropped, Nesting nesting = Nesting::Flat);

// Inside an assembler block a line end or comment between two instructions
// is a token of this key: losing it joins the instructions.
inline constexpr const char* LineEndKey = "<line end>";

// The formatter's divider line before a heading: a comment it adds.
inline constexpr std::string_view DividerText =
    "{============================================================================}";

struct Difference {
  bool Equal = true;
  std::size_t InIndex = 0;   // index of the first differing token in `in`
  std::size_t OutIndex = 0;  // and in `out`
  std::size_t DroppedSemicolons = 0;
  std::size_t AddedDividers = 0;     // divider comments found in `out` alone
  std::size_t ReplacedDividers = 0;  // and in `in` alone
  std::size_t ForeignBreaks = 0;  // assembler line ends passed over, see below
  std::size_t ForeignInIndex = 0;
  std::size_t ForeignOutIndex = 0;
};

// Walks both sequences; the only tokens that may be missing from `out` are
// a DroppableSemicolon of `in` and a divider comment (the formatter writes
// its own before a heading in its place), and the only one `out` may add is
// a divider comment. Given the upper-cased instruction words of the
// assembler dictionary, an assembler line end that one side lacks before a
// token that is not such a word is passed over and counted: the formatter
// starts instruction lines at dictionary words only, so code for other
// processors is outside what it can keep.
Difference CompareTokens(const std::vector<Token>& in, const std::vector<Token>& out,
                         const std::vector<std::string>* instructionWords = nullptr);

// A readable account of a difference: position, the tokens around it on both
// sides and the source lines they stand on.
std::string DescribeDifference(const Difference& d, const std::vector<Token>& in,
                               std::string_view inSource, std::string_view inName,
                               const std::vector<Token>& out, std::string_view outSource,
                               std::string_view outName);

}  // namespace quorlin::roundtrip
