// Writing to a descriptor and asking what it is, for every part of the
// program that writes to one itself (the standard streams, the terminal, the
// copy of the program's own file).
#pragma once
#include <string_view>

namespace quorlin {

// Waits until fd is ready for events (POLLIN, POLLOUT): for a descriptor
// left non-blocking by whoever started the program. False when poll fails
// for another reason than a signal.
bool WaitUntilReady(int fd, short events);

// Writes all of text: interrupted writes retried, short writes carried on,
// a non-blocking descriptor waited for. False, with errno set (EIO for a
// write that took nothing), when the system refuses. Safe in a signal
// handler.
bool WriteAll(int fd, std::string_view text);

// The descriptor is a terminal.
bool IsTerminal(int fd);

}  // namespace quorlin
