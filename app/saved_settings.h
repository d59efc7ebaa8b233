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
};

// SavedSettings as the program file holds it: the bytes loaded at start,
// then those of each successful save.
const SettingsBlock& SavedSettingsInFile();

// Writes the block's current bytes over its own bytes in the program file,
// provided the file still holds inFile there.
OwnFileResult WriteBlockToExecutable(const SettingsBlock& block, const SettingsBlock& inFile);

// The dictionary names and the four choices into a block. A name is copied
// by its length, so the bytes behind a shorter one keep what they held.
// False, with the block untouched, when a name is longer than 255 bytes.
bool StoreSettingsInBlock(const FormatSettings& settings, SettingsBlock& block);

// SavedSettings := CurrentSettings' names and choices, then into the file.
SaveResult SaveSettings();
// SavedSettings := FactorySettings, then into CurrentSettings. Memory only:
// the file changes at the next save.
void RestoreFactorySettings();

// The short message shown for a failed write.
std::string SaveFailureReason(const OwnFileResult& result);

}  // namespace quorlin
