// The settings blocks as delivered. They are constant-initialised data, so
// their bytes lie in the program file, where a save rewrites them.
#include "app/saved_settings.h"

#include <cerrno>

#include "app/user_settings.h"

namespace quorlin {

// constinit rejects an initialiser that would need code at start, and the used attribute keeps the
// block in the program even if no reference to it is seen. RestoreFactorySettings only copies from
// this block.
__attribute__((used)) constinit SettingsBlock FactorySettings = DeliveredBlock();
__attribute__((used)) constinit SettingsBlock SavedSettings = DeliveredBlock();
__attribute__((used)) constinit ExtraSettingsBlock SavedExtras = DeliveredExtraBlock();

namespace {

// Read at run time (volatile, so never folded into the delivered values):
// after a save the file, and so memory at start, holds other bytes.
template <class Block>
Block LoadedBytes(const Block& block) {
  Block copy;
  const volatile unsigned char* p = block.Bytes;
  for (size_t i = 0; i < sizeof copy.Bytes; ++i) copy.Bytes[i] = p[i];
  return copy;
}

// Separate copies, because SavedSettings and SavedExtras change in memory on a save or a reset and
// then no longer tell what the file holds.
SettingsBlock FileImage = LoadedBytes(SavedSettings);
ExtraSettingsBlock FileExtras = LoadedBytes(SavedExtras);

}  // namespace

const SettingsBlock& SavedSettingsInFile() { return FileImage; }
const ExtraSettingsBlock& SavedExtrasInFile() { return FileExtras; }

OwnFileResult WriteBlocksToExecutable() {
  // Each piece gives a block's place, its size and the bytes the file is expected to hold there
  // now.
  const OwnBytes pieces[] = {{&SavedSettings, sizeof SavedSettings, &FileImage},
                             {&SavedExtras, sizeof SavedExtras, &FileExtras}};
  return RewriteOwnBytes(pieces);
}

namespace {

bool NotTheUsersToWrite(const OwnFileResult& result) {
  const int e = result.Error;
  const bool refused = e == EACCES || e == EPERM || e == EROFS;
  switch (result.Failure) {
    case OwnFileFailure::FileReadOnly: return true;
    case OwnFileFailure::OpenFailed:
    case OwnFileFailure::CreateCopyFailed:
    case OwnFileFailure::RenameFailed: return refused;
    default: return false;
  }
}

}  // namespace

void TakeUserSavedSettings() {
  SettingsBlock block;
  ExtraSettingsBlock extra;
  if (!ReadUserSettings(block, extra)) return;
  SavedSettings = block;
  SavedExtras = extra;
}

SaveResult SaveSettings() {
  if (!StoreSettingsInBlocks(CurrentSettings, SavedSettings, SavedExtras))
    return {false, "Nome di dizionario oltre 255 caratteri.", {}, {}};
  const OwnFileResult written = WriteBlocksToExecutable();
  if (!written.Ok()) {
    // An installed program is not the user's to change: the user's own file
    // takes the same blocks, and the next start reads them. A program file
    // that changed or is being saved by another run is no such case.
    const std::string reason = SaveFailureReason(written);
    if (!NotTheUsersToWrite(written) || !WriteUserSettings(SavedSettings, SavedExtras)) return {false, reason, {}, {}};
    return {true, {}, UserSettingsPath(), reason};
  }
  FileImage = SavedSettings;
  FileExtras = SavedExtras;
  return {true, {}, {}, {}};
}

// Leaves the file images alone, since the file has not changed: the next save must still expect
// the former bytes.
void RestoreFactorySettings() {
  SavedSettings = FactorySettings;
  SavedExtras = DeliveredExtraBlock();
  LoadSavedSettings();
}

// The error number only refines the message: a failed copy gives the write-protection text for
// EROFS, the full-disk text for ENOSPC, and otherwise blames the folder. A used-up quota counts as
// a full disk.
std::string SaveFailureReason(const OwnFileResult& result) {
  const int e = result.Error;
  const bool full = e == ENOSPC || e == EDQUOT;
  switch (result.Failure) {
    case OwnFileFailure::None: return {};
    case OwnFileFailure::PathUnknown: return "File del programma non trovato.";
    case OwnFileFailure::OpenFailed: return "File del programma non leggibile.";
    case OwnFileFailure::NotTheProgram:
    case OwnFileFailure::NotInFile: return "Il file del programma non \x8A quello in uso.";
    case OwnFileFailure::BytesDiffer: return "Il file del programma \x8A cambiato dall'avvio.";
    case OwnFileFailure::FileReadOnly:
      return e == EROFS ? "Il disco \x8A protetto da scrittura." : "Il file del programma \x8A di sola lettura.";
    case OwnFileFailure::CreateCopyFailed:
      if (e == EROFS) return "Il disco \x8A protetto da scrittura.";
      if (full) return "Spazio su disco esaurito.";
      return "La cartella del programma non \x8A scrivibile.";
    case OwnFileFailure::WriteCopyFailed:
    case OwnFileFailure::SyncCopyFailed:
      return full ? "Spazio su disco esaurito." : "Scrittura su disco non riuscita.";
    case OwnFileFailure::Busy: return "Un altro salvataggio \x8A in corso.";
    case OwnFileFailure::FileChanged: return "File del programma cambiato durante il salvataggio.";
    case OwnFileFailure::RenameFailed: return "Il file del programma non si pu\x95 sostituire.";
  }
  // Reached only by a value that no case names.
  return "Errore sconosciuto.";
}

}  // namespace quorlin
