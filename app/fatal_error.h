// The one line with which a refused read, write or close ends the program,
// in either face.
#pragma once
#include <string>
#include <string_view>

namespace quorlin {

// "quorlin: errore fatale: ", the error's text (it holds a file name, so
// no byte of it reaches the terminal as a control), a line end.
std::string FatalErrorLine(std::string_view what);

// Writes that line to standard error.
void WriteFatalErrorLine(std::string_view what);

}  // namespace quorlin
