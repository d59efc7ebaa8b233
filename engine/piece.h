// The pieces of the layout rules' writes, typed where the rules name them,
// and the record of where a word went.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/word_text.h"

namespace quorlin {

// The current indentation: a string of spaces of its own type, so that a
// rule's write can tell it from any other text by its type alone.
class IndentString : public std::string {};

enum class PieceKind : uint8_t { None, Blank, Indentation, LineEnd, Word, Divider };

// One piece of a rule's write, typed where the rule names it: the current
// word (WordOut), the indentation (IndentText), or one of the rules' own
// texts, told apart as the program is compiled. No other text can be a
// piece: a copy of the word is refused by the compiler.
struct Piece {
  // Sixteen bytes, so that a piece travels in two registers.
  const char* Data = nullptr;
  uint32_t Size = 0;
  PieceKind Kind = PieceKind::None;

  constexpr Piece() = default;
  Piece(const WordText& word) : Data(word.data()), Size(static_cast<uint32_t>(word.size())), Kind(PieceKind::Word) {}
  // The word's first `length` bytes.
  Piece(const WordText& word, size_t length)
      : Data(word.data()), Size(static_cast<uint32_t>(length)), Kind(PieceKind::Word) {}
  Piece(const IndentString& indent)
      : Data(indent.data()), Size(static_cast<uint32_t>(indent.size())), Kind(PieceKind::Indentation) {}
  // "", " ", "\r\n" and the divider line.
  template <size_t N>
  consteval Piece(const char (&text)[N]) : Data(text), Size(N - 1) {
    if (N == 1) {
      Kind = PieceKind::None;
    } else if (N == 2 && text[0] == ' ') {
      Kind = PieceKind::Blank;
    } else if (N == 3 && text[0] == 13 && text[1] == 10) {
      Kind = PieceKind::LineEnd;
    } else if (N == 79 && text[0] == '{' && text[77] == '}') {
      Kind = PieceKind::Divider;
    } else {
      throw "a rule writes only words, blanks, the indentation, line ends and the divider";
    }
  }
  std::string_view Text() const { return {Data, Size}; }
};

// Where one word went: the source bytes it came from and its first output
// byte. Recorded only for a caller that asks (Printer::Places).
struct WordPlace {
  int32_t SourceFrom = 0, SourceTo = 0;
  int64_t Output = 0;
  bool operator==(const WordPlace&) const = default;
};

}  // namespace quorlin
