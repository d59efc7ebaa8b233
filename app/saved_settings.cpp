// The two settings blocks as delivered. They are constant-initialised data,
// so their bytes lie in the program file, where a save rewrites them.
#include "app/settings.h"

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

}  // namespace quorlin
