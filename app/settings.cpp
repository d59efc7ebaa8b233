#include "app/settings.h"

#include <algorithm>
#include <cstring>

namespace quorlin {

FormatSettings CurrentSettings = DefaultSettings();

FormatSettings DefaultSettings() {
  FormatSettings s;
  s.InputName = "INPUT.PAS";
  s.OutputName = "OUTPUT.PAS";
  s.DictionaryName = "TPASCAL7.WRD";
  s.AsmDictionaryName = "BASM.WRD";
  s.KeywordCase = 0;
  s.IdentifierCase = 0;
  s.IndentSpaces = 2;
  s.ProcedureDivider = 1;
  return s;
}

std::string BlockString(const SettingsBlock& block, int offset) {
  return std::string(reinterpret_cast<const char*>(block.Bytes + offset + 1), block.Bytes[offset]);
}

void SetBlockString(SettingsBlock& block, int offset, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  std::memset(block.Bytes + offset, 0, 256);
  block.Bytes[offset] = static_cast<unsigned char>(n);
  std::memcpy(block.Bytes + offset + 1, s.data(), n);
}

void CopyBlockIntoSettings(const SettingsBlock& block, FormatSettings& settings) {
  settings.DictionaryName = BlockString(block, 0);
  settings.AsmDictionaryName = BlockString(block, BlockAsmNameOffset);
  settings.KeywordCase = block.Bytes[BlockChoicesOffset];
  settings.IdentifierCase = block.Bytes[BlockChoicesOffset + 1];
  settings.IndentSpaces = block.Bytes[BlockChoicesOffset + 2];
  settings.ProcedureDivider = block.Bytes[BlockChoicesOffset + 3];
}

void LoadSavedSettings() { CopyBlockIntoSettings(SavedSettings, CurrentSettings); }

}  // namespace quorlin
