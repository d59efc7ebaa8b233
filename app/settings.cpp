/*
 * Converts between the byte blocks kept in the executable and the settings a run uses.
 */
#include "app/settings.h"

#include <algorithm>
#include <cstring>

namespace quorlin {

FormatSettings CurrentSettings;

FormatSettings DefaultSettings() { return FormatSettings{}; }

// The length byte sits at the offset and the text right after it, so bytes behind a shorter name
// are ignored. A length of at most 255 keeps the read within the 256 bytes of one name.
std::string BlockString(const SettingsBlock& block, int offset) {
  return std::string(reinterpret_cast<const char*>(block.Bytes + offset + 1), block.Bytes[offset]);
}

// Cuts a longer name to 255 bytes, unlike StoreInBlocks, which refuses it. The clearing must come
// first, as it covers the length byte too.
void SetBlockString(SettingsBlock& block, int offset, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  std::memset(block.Bytes + offset, 0, 256);
  block.Bytes[offset] = static_cast<unsigned char>(n);
  std::memcpy(block.Bytes + offset + 1, s.data(), n);
}

void CopyBlocksIntoSettings(const SettingsBlock& block, const ExtraSettingsBlock& extra, FormatSettings& settings) {
  settings.DictionaryName = BlockString(block, 0);
  settings.AsmDictionaryName = BlockString(block, BlockAsmNameOffset);
  // A second block without its magic was never written by a save.
  static constexpr ExtraSettingsBlock Delivered = DeliveredExtraBlock();
  const bool marked = std::memcmp(extra.Bytes, ExtraBlockMagic, sizeof ExtraBlockMagic) == 0;
  for (const ChoiceSpec& c : Choices) settings.*c.Field = ChoiceByte(c, block, marked ? extra : Delivered);
}

void LoadSavedSettings() { CopyBlocksIntoSettings(SavedSettings, SavedExtras, CurrentSettings); }

}  // namespace quorlin
