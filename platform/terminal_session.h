// The terminal taken for the screen and given back at every end of the
// program: its raw mode and the sequences that enter and leave the screen;
// the signal handlers (an ending signal removes the pending temporary files
// and gives the terminal back before it takes its course, Ctrl-Z leaves the
// screen and comes back to it, a resize is noted, a closed pipe is a refused
// write rather than an end); standard error kept
// while the screen is up and shown after; the same giving back at exit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlin {

// The terminal's modes can be read and set. False, with the reason, when
// not; nothing is changed either way.
bool TerminalModesUsable(int fd, std::string* why);

// Takes the terminal whose modes are those of modesFd and whose screen is
// written on outputFd (the same descriptor for /dev/tty): raw mode, the
// handlers, standard error kept, then the enter sequence. False, with the reason and the terminal as it
// was, when its modes cannot be read or set or a handler cannot be
// installed. Does nothing when it is already taken.
bool TakeTerminal(int modesFd, int outputFd, std::string_view enter, std::string_view leave, std::string* why);
// The leave sequence, the saved modes, the previous handlers, and standard
// error with what was kept of it. Does nothing when not taken; runs at exit.
void GiveTerminalBack();
bool TerminalTaken();

// Noted by the handlers; each call takes the note.
bool TakeResized();
bool TakeResumed();   // back from Ctrl-Z: the screen must be drawn afresh
// Back from Ctrl-Z, the terminal refused its raw mode: the screen cannot
// come back. The reason, empty while it has not happened.
std::string TerminalLostReason();

// Ends the program on a failure of the terminal: the pending files go, the
// terminal is given back, the reason goes to the fatal line's writer
// (platform/fatal_line.h), and the exit code is the platform's fatal one, 3.
[[noreturn]] void TerminalFailure(const std::string& reason);

}  // namespace quorlin
