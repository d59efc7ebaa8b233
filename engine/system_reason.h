// The operating system's reason for a failed call, in the program's own
// language (CP437), for every message that names one.
#pragma once
#include <string>

namespace quorlin {

// The Italian text for the errors that happen to files and streams; for any
// other, its number and the system's own text.
std::string SystemReason(int error);

}  // namespace quorlin
