// The line with which a fatal failure of the platform ends the program.
// The platform cannot build it: the program hands in its own writer at
// start-up, so the text is made in one place.
#pragma once
#include <string_view>

namespace quorlin {

// The program's exit code after a fatal failure of the platform: a refused
// read, write or close, or a terminal that can no longer be used.
inline constexpr int FatalExitCode = 3;

using FatalLineWriter = void (*)(std::string_view reason);
void SetFatalLineWriter(FatalLineWriter writer);

// The writer set, or without one the reason alone on standard error.
void WriteFatalLine(std::string_view reason);

}  // namespace quorlin
