// The program's standard input and output as whole texts, for the forms
// that read the source from one and write the result to the other.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quorlin {

// Reads standard input to its end (a file, a pipe, a terminal until its end
// of file), or until it holds more than `limit` bytes. False, with errno in
// error, when a read fails.
bool ReadStandardInput(size_t limit, std::string& text, int& error);

// Writes all of text to standard output. False, with errno in error, when
// the system refuses (a closed pipe, a full disk).
bool WriteStandardOutput(std::string_view text, int& error);

}  // namespace quorlin
