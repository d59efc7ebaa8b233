// The real backend: the screen, mouse and keyboard of the terminal the
// program runs in, reached through /dev/tty so that redirected standard
// input and output do not matter.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace quorlin {

struct TerminalSize {
  bool Available = false;   // a terminal could be reached
  int Columns = 0, Rows = 0;
};

// Looks at the terminal without taking it over.
TerminalSize ProbeTerminal();
// True when the terminal can hold the 80 x 25 screen now.
bool TerminalFitsScreen();

// The one terminal backend of the process, created on the first call;
// null (with the reason in why) when there is no terminal to open.
Platform* TerminalPlatform(std::string* why = nullptr);

// A terminal backend on descriptors the caller opened and keeps open: keys
// and modes from input, the screen drawn on output, mouse reports asked for
// when mouse is set. A pseudo-terminal's side in tests; the program itself
// takes TerminalPlatform.
std::unique_ptr<Platform> TerminalPlatformOn(int inputFd, int outputFd, bool mouse);

// The line shown instead of the screen while the terminal is too small.
std::string TooSmallMessage(int columns, int rows, int neededRows);

}  // namespace quorlin
