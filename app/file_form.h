// The batch face over files and directories named on the command line:
// each file formatted in place (or, with --check, only compared), in
// parallel, with one line per failure and the exit code of the worst.
#pragma once
#include <string>

#include "app/command_line.h"
#include "app/file_batch.h"
#include "app/settings.h"
#include "engine/word_table.h"

namespace quorlin {

// The work on one file: read it, format it in memory, check its tokens,
// and write it back in place only if its text changes (never with check).
FileOutcome FormatFileInPlace(const std::string& name, const WordTables& tables, const FormatSettings& settings,
                              bool check, bool verify, bool diff = false);

// 3 or 1 for the worst failure; else 4 when check found a file to change; else 0.
int FileFormExitCode(const BatchTotals& totals, bool check);

// The whole form: exit code as above, 1 also when a dictionary is missing
// (one line, no file touched).
int RunFileForm(const FormatSettings& settings, const BatchRequest& request);

}  // namespace quorlin
