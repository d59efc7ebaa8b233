// The message that the interactive face needs a mouse, shown instead of it.
#pragma once

namespace quorlin {

// Writes the message to standard output, then waits for one key when a
// person is there to read it. Returns the exit code.
int ShowMouseMessage();

}  // namespace quorlin
