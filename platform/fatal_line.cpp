/*
 * Routes a fatal reason to the one writer installed or, until one is set, straight to descriptor 2
 * with a newline.
 */
#include "platform/fatal_line.h"

#include <string>

#include "platform/descriptor_io.h"

namespace quorlin {

namespace {
FatalLineWriter Writer = nullptr;
}  // namespace

void SetFatalLineWriter(FatalLineWriter writer) { Writer = writer; }

void WriteFatalLine(std::string_view reason) {
  if (Writer) {
    Writer(reason);
    return;
  }
  const std::string line = std::string(reason) + "\n";
  WriteAll(2, line);
}

}  // namespace quorlin
