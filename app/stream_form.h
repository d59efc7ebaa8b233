// The batch face on one source held in memory: -i- reads it from standard
// input, -o- writes the result to standard output, --check only compares.
// Nothing is drawn and no key awaited; each error is one line on standard
// error, and nothing is written unless the whole text passed the safety
// check.
#pragma once

#include "app/command_line.h"
#include "app/settings.h"

namespace quorlin {

// The exit code: 0, 1 for a run error, 3 for a refused read or write, 4
// when --check finds that the source would change.
int RunStreamForm(const FormatSettings& settings, const BatchRequest& request);

}  // namespace quorlin
