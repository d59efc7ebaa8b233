// The key wait of the plain batch face, on standard input.
#pragma once

namespace quorlin {

// Waits for one key press on standard input, a terminal, put for the wait
// in a mode without echo or line editing and given back afterwards; the
// rest of the key's sequence is read with it. A terminal that refuses the
// mode is left as it was, never half set. Returns at once when standard
// input is not a terminal.
void WaitForKeyPress();

}  // namespace quorlin
