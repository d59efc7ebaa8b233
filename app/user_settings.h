// "Salva Opzioni" where the program file cannot be written: the same saved
// blocks in the user's own settings file, which the interactive face and -d
// then read before the program's own.
#pragma once
#include <string>

#include "app/settings.h"

namespace quorlin {

// The user's own directory of Quorlin's files: $XDG_CONFIG_HOME/quorlin, by
// default ~/.config/quorlin; empty where neither is set.
std::string UserSettingsDirectory();
// saved-options in it.
std::string UserSettingsPath();

// The blocks from the user's file: false when there is none or it is not
// one this program wrote (then the blocks stay as they are).
bool ReadUserSettings(SettingsBlock& block, ExtraSettingsBlock& extra);

// Writes the blocks to the user's file, made with its directory where
// needed, through a new file that takes the old one's place whole. False,
// with errno, when the system refuses it.
bool WriteUserSettings(const SettingsBlock& block, const ExtraSettingsBlock& extra);

}  // namespace quorlin
