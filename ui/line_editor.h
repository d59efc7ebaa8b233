// One-line text field: edits a string in place in a field of fixed width,
// scrolling sideways when the text is longer. Keyboard only; Enter ends it.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

using CharSet = std::bitset<256>;

CharSet MakeCharSet(std::string_view chars);

// What may be typed into a file name field. Built by BuildLineEditorSets,
// which the entry runs first thing; it is also built before main, so a
// field never starts with an empty set.
extern CharSet FileNameChars;
void BuildLineEditorSets();

constexpr unsigned BeepFrequency = 1000;
constexpr unsigned BeepDuration = 70;
// A refused key: 1000 Hz for 70 ms.
void Beep();

// Edits text where the cursor stands, in TextAttribute, until Enter. The
// cursor starts after the text, or on its first character when the text
// does not fit; typing beyond maxLength is refused. Esc empties the text
// and editing goes on. The caller hides the mouse pointer and shows the
// text cursor; at return the cursor has the insert shape.
void EditLine(std::string& text, const CharSet& allowed, int width, int maxLength);

}  // namespace quorlin
