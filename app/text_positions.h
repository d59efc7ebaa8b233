// Positions in a document as a language client counts them: a line and a
// character on it, in UTF-16 code units (the protocol's default) or in
// UTF-8 bytes. The document is the bytes the server formats; a byte that
// does not start a well-formed UTF-8 character counts as one character, its
// code page 437 glyph, as the program shows such bytes everywhere else.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

enum class PositionEncoding : uint8_t { Utf16, Utf8 };

struct TextPosition {
  int64_t Line = 0, Character = 0;
  bool operator==(const TextPosition&) const = default;
};

// The text a client is given and sent back: well-formed UTF-8 stays, and
// every other byte becomes the UTF-8 of its code page 437 glyph (0x85 is
// "à"), so that the JSON of a message is always valid and each such byte
// stays one character on both sides.
std::string ClientText(std::string_view bytes);

// Line starts of a text, found once; lines end at LF, CR LF or a lone CR,
// as the protocol counts them.
class TextPositions {
 public:
  TextPositions(std::string_view text, PositionEncoding encoding);
  // The byte offset of a position. A character past its line's end stands
  // for the line's end, a line past the last for the end of the text, and a
  // position inside a character for that character's start.
  int64_t Offset(TextPosition p) const;
  TextPosition Position(int64_t offset) const;

 private:
  // The bytes of the line from its start to `end` in the encoding's units.
  int64_t Units(int64_t from, int64_t to) const;
  // The byte where line `line`'s text ends (before its line end).
  int64_t LineEnd(size_t line) const;

  std::string_view text_;
  PositionEncoding encoding_;
  std::vector<int64_t> starts_;
};

}  // namespace quorlin
