// Text that came from outside the program (a file name, a system message)
// on its way to standard output or standard error.
#pragma once
#include <string>
#include <string_view>

namespace quorlin {

// Well-formed UTF-8 characters that a terminal prints stay as they are;
// every other byte (a control character of C0 or C1, DEL, a broken or
// overlong sequence, each byte of a bidirectional control such as U+202E)
// becomes its code page 437 glyph, as on the screen. So no byte of a name
// can move the cursor, clear the screen, change colours or reorder the line.
std::string OutsideTextToUtf8(std::string_view text);

}  // namespace quorlin
