// The few terminfo entries the terminal backend asks for, kept apart
// because ncurses' headers define macros named like ordinary words.
#pragma once

namespace quorlin {

// Reads the entry of $TERM for the terminal on fd; false if there is none.
bool LoadTerminfo(int fd);
// A string capability of the loaded entry, or null.
const char* TerminfoString(const char* name);

}  // namespace quorlin
