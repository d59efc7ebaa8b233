// The two settings blocks as delivered. They are constant-initialised data,
// so their bytes lie in the program file, where a save rewrites them.
#include "app/saved_settings.h"

#include <cerrno>
#include <cstring>

namespace quorlin {

namespace {
constexpr SettingsBlock DeliveredBlock() {
  SettingsBlock b{};
  constexpr char pascal[] = "TPASCAL7.WRD";
  constexpr char assembler[] = "BASM.WRD";
  b.Bytes[0] = sizeof pascal - 1;
  for (unsigned i = 0; i + 1 < sizeof pascal; ++i) b.Bytes[1 + i] = static_cast<unsigned char>(pascal[i]);
  b.Bytes[BlockAsmNameOffset] = sizeof assembler - 1;
  for (unsigned i = 0; i + 1 < sizeof assembler; ++i)
    b.Bytes[BlockAsmNameOffset + 1 + i] = static_cast<unsigned char>(assembler[i]);
  b.Bytes[BlockChoicesOffset + 0] = 0;  // KeywordCase: dictionary spelling
  b.Bytes[BlockChoicesOffset + 1] = 0;  // IdentifierCase: standardized
  b.Bytes[BlockChoicesOffset + 2] = 2;  // IndentSpaces
  b.Bytes[BlockChoicesOffset + 3] = 1;  // ProcedureDivider
  return b;
}
}  // namespace

__attribute__((used)) constinit SettingsBlock FactorySettings = DeliveredBlock();
__attribute__((used)) constinit SettingsBlock SavedSettings = DeliveredBlock();

namespace {

// Read at run time (volatile, so never folded into the delivered values):
// after a save the file, and so memory at start, holds other bytes.
SettingsBlock LoadedBytes(const SettingsBlock& block) {
  SettingsBlock copy;
  const volatile unsigned char* p = block.Bytes;
  for (int i = 0; i < SettingsBlockSize; ++i) copy.Bytes[i] = p[i];
  return copy;
}

SettingsBlock FileImage = LoadedBytes(SavedSettings);

void StoreName(SettingsBlock& block, int offset, const std::string& name) {
  block.Bytes[offset] = static_cast<unsigned char>(name.size());
  std::memcpy(block.Bytes + offset + 1, name.data(), name.size());
}

}  // namespace

const SettingsBlock& SavedSettingsInFile() { return FileImage; }

OwnFileResult WriteBlockToExecutable(const SettingsBlock& block, const SettingsBlock& inFile) {
  return RewriteOwnBytes(block.Bytes, SettingsBlockSize, inFile.Bytes);
}

bool StoreSettingsInBlock(const FormatSettings& settings, SettingsBlock& block) {
  // Cutting a long path would save a name that leads elsewhere.
  if (settings.DictionaryName.size() > 255 || settings.AsmDictionaryName.size() > 255) return false;
  StoreName(block, 0, settings.DictionaryName);
  StoreName(block, BlockAsmNameOffset, settings.AsmDictionaryName);
  block.Bytes[BlockChoicesOffset + 0] = settings.KeywordCase;
  block.Bytes[BlockChoicesOffset + 1] = settings.IdentifierCase;
  block.Bytes[BlockChoicesOffset + 2] = settings.IndentSpaces;
  block.Bytes[BlockChoicesOffset + 3] = settings.ProcedureDivider;
  return true;
}

SaveResult SaveSettings() {
  if (!StoreSettingsInBlock(CurrentSettings, SavedSettings))
    return {false, "Nome di dizionario oltre 255 caratteri."};
  const OwnFileResult written = WriteBlockToExecutable(SavedSettings, FileImage);
  if (!written.Ok()) return {false, SaveFailureReason(written)};
  FileImage = SavedSettings;
  return {true, {}};
}

void RestoreFactorySettings() {
  SavedSettings = FactorySettings;
  LoadSavedSettings();
}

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
    case OwnFileFailure::FileChanged: return "File del programma cambiato durante il salvataggio.";
    case OwnFileFailure::RenameFailed: return "Il file del programma non si pu\x95 sostituire.";
  }
  return "Errore sconosciuto.";
}

}  // namespace quorlin
