// The run settings of both faces and the two settings blocks kept in the
// program's own executable.
#pragma once
#include <cstdint>
#include <string>

namespace quorlin {

struct FormatSettings {
  std::string InputName;
  std::string OutputName;
  std::string DictionaryName;
  std::string AsmDictionaryName;
  uint8_t KeywordCase = 0;
  uint8_t IdentifierCase = 0;
  uint8_t IndentSpaces = 2;
  uint8_t ProcedureDivider = 1;
  uint8_t KeepComments = 0;
};

// A settings block: two strings of up to 255 characters (a length byte and
// 255 character bytes each), then the four choices. 516 bytes in all.
constexpr int SettingsBlockSize = 516;
constexpr int BlockAsmNameOffset = 256;
constexpr int BlockChoicesOffset = 512;
struct SettingsBlock {
  unsigned char Bytes[SettingsBlockSize];
};
static_assert(sizeof(SettingsBlock) == SettingsBlockSize);

// Initialised data of the executable, in this order; "Salva Opzioni" rewrites
// SavedSettings inside the program file.
extern SettingsBlock FactorySettings;
extern SettingsBlock SavedSettings;

extern FormatSettings CurrentSettings;

FormatSettings DefaultSettings();
std::string BlockString(const SettingsBlock& block, int offset);
void SetBlockString(SettingsBlock& block, int offset, const std::string& s);
// Copies the dictionary names and the four choices; the file names stay.
void LoadSavedSettings();
void CopyBlockIntoSettings(const SettingsBlock& block, FormatSettings& settings);

}  // namespace quorlin
