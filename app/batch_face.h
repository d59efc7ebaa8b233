// The batch face: options, one run, the final message and the key wait.
#pragma once
#include <string>
#include <vector>

#include "platform/fatal_line.h"

namespace quorlin {

// Exit codes of the program.
enum ExitCode : int {
  ExitSuccess = 0,
  ExitRunError = 1,    // the run reported an error (codes 1 to 4, 101, 102)
  ExitUsage = 2,       // a parameter was not understood
  ExitFatalFile = FatalExitCode,  // the system refused a read, write or close
  ExitCheckFailed = 4,  // --check: a file would change
};

int RunBatchFace(const std::vector<std::string>& params);

// The batch face on the screen of the current platform: cleared screen, the
// usage text or a run with the bar and error windows, the final message on
// row 25 and one key. Returns the batch face's exit code.
int RunBatchOnScreen(const std::vector<std::string>& params);

// Standard input and standard output are both terminals: a person is there
// to read the messages and press the key.
bool AtInteractiveTerminal();

// Waits for one key press on the terminal.
void WaitForKey();

// Writes CP437 lines as UTF-8 to a stream (1 standard output, 2 standard error).
void WriteTextLines(int fd, const std::vector<std::string>& lines);

}  // namespace quorlin
