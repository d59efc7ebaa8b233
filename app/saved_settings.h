// Keeping the settings in the program's own file: "Salva Opzioni" and
// "Orig. Opzioni".
#pragma once
#include <string>

#include "app/settings.h"
#include "platform/own_executable.h"

namespace quorlin {

struct SaveResult {
  bool Saved = false;
  std::string Reason;  // why not, in code page 437; empty after a save
  // Where the program file could not be written: the user's settings file
  // that took the save instead; empty when the program file took it.
  std::string SavedInUserFile;
  // Why the program file could not take it, in code page 437.
  std::string ProgramReason;
};

// At start: the user's own saved settings, where they exist, stand for the
// program file's in memory (for the interactive face and -d).
void TakeUserSavedSettings();

// The saved blocks as the program file holds them: the bytes loaded at
// start, then those of each successful save.
const SettingsBlock& SavedSettingsInFile();
const ExtraSettingsBlock& SavedExtrasInFile();

// Writes both saved blocks' current bytes over their own bytes in the
// program file, provided the file still holds the In-file bytes there and
// is otherwise the file this program started from.
OwnFileResult WriteBlocksToExecutable();

// The saved blocks := CurrentSettings' names and choices, then into the file.
SaveResult SaveSettings();
// The saved blocks := the factory ones, then into CurrentSettings. Memory
// only: the file changes at the next save.
void RestoreFactorySettings();

// The short message shown for a failed write.
std::string SaveFailureReason(const OwnFileResult& result);

}  // namespace quorlin
