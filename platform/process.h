// Services of the running process for runs over many files.
#pragma once

namespace quorlin {

// The processors this process may run on (at least 1).
unsigned ProcessorCount();

// A closed reader of standard output or standard error makes writes fail
// instead of ending the process while files are half written.
void IgnoreBrokenPipe();

}  // namespace quorlin
