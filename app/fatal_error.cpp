/*
 * Turns an error's text into one UTF-8 line behind a fixed prefix and writes it to descriptor 2.
 */
#include "app/fatal_error.h"

#include "platform/descriptor_io.h"
#include "platform/outside_text.h"

namespace quorlin {

std::string FatalErrorLine(std::string_view what) {
  return "quorlin: errore fatale: " + OutsideTextToUtf8(what) + "\n";
}

void WriteFatalErrorLine(std::string_view what) {
  WriteAll(2, FatalErrorLine(what));
}

}  // namespace quorlin
