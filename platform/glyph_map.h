// What a terminal shows for each screen byte: its code page 437 glyph as a
// Unicode character, or, while the program's font is loaded, a width-1
// picture of the interface glyph that font puts there (docs/glyphs.md).
#pragma once

#include <cstdint>

namespace quorlin {

struct TerminalGlyph {
  char32_t CodePoint;
  // The font stores this glyph inverted (the second cell of a two-cell
  // picture, drawn after the attribute swap); the picture shows the right
  // way round when foreground and background are exchanged.
  bool Inverse;
};

// Code page 437 with the PC's pictures for the control codes; 00h and FFh
// are blanks. Never a control character.
char32_t Cp437ToUnicode(uint8_t code);
// The byte of code page 437 a typed character stands for, or -1.
int UnicodeToCp437(char32_t codePoint);
TerminalGlyph GlyphFor(uint8_t code, bool programFont);

}  // namespace quorlin
