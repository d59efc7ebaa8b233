// The run settings of both faces and the blocks that keep them in the
// program's own executable. Each formatting choice is described once, in
// Choices below: the engine, the command line, the options page and the
// save all take it from there.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/format_choices.h"
#include "engine/formatter.h"

namespace quorlin {

// The choices and the four file names of a run.
struct FormatSettings : FormatChoices {
  std::string InputName{DefaultInputName};
  std::string OutputName{DefaultOutputName};
  std::string DictionaryName{DefaultDictionaryName};
  std::string AsmDictionaryName{DefaultAsmDictionaryName};
  // The forms beyond the classic run (files in place, the standard streams,
  // the check): comments kept unless -c- is given, the layout's mends, and
  // line ends as the source's.
  bool RepositoryForm = false;
  // --eol; unset, the form's own: CR LF in the classic run, auto beyond it.
  std::optional<LineEndStyle> LineEnds;
  bool operator==(const FormatSettings&) const = default;
};

// The words of the line end choice, as --eol and quorlin.toml write them.
inline constexpr std::pair<std::string_view, LineEndStyle> LineEndWords[] = {
    {"auto", LineEndStyle::Auto}, {"lf", LineEndStyle::Lf}, {"crlf", LineEndStyle::CrLf}};
inline std::optional<LineEndStyle> LineEndNamed(std::string_view word) {
  for (const auto& [name, style] : LineEndWords)
    if (name == word) return style;
  return std::nullopt;
}
inline std::string_view LineEndName(LineEndStyle style) {
  for (const auto& [name, s] : LineEndWords)
    if (s == style) return name;
  return "auto";
}

// A settings block: two strings of up to 255 characters (a length byte and
// 255 character bytes each), then the four classic choices. 516 bytes in all.
constexpr int SettingsBlockSize = 516;
constexpr int BlockAsmNameOffset = 256;
constexpr int BlockChoicesOffset = 512;
struct SettingsBlock {
  unsigned char Bytes[SettingsBlockSize];
};
static_assert(sizeof(SettingsBlock) == SettingsBlockSize);

// The second block, for choices the classic program did not have: a magic,
// then one byte per choice. Without the magic its choices take their defaults.
constexpr int ExtraBlockSize = 16;
constexpr unsigned char ExtraBlockMagic[] = {'Q', 'R', 'L', 1};
constexpr int ExtraChoicesOffset = sizeof ExtraBlockMagic;
struct ExtraSettingsBlock {
  unsigned char Bytes[ExtraBlockSize];
};

// How the batch face reads the value after a choice's option letter.
enum class OptionValue : uint8_t {
  Digit1To4,   // the first character, 1 to 4, gives 0 to 3
  Integer,     // ParseInteger; its low 8 bits are kept
  PlusSwitch,  // 1 for exactly "+", 0 for anything else
  Word,        // after the long option's "=": one of ConfigWords, by its place
};

enum class SavedIn : uint8_t { ClassicBlock, ExtraBlock };

struct ChoiceSpec {
  uint8_t FormatChoices::*Field;
  uint8_t Formatter::*EngineField;
  char Option;                 // the batch option's letter, upper case; 0 for a long option only
  OptionValue Value;
  std::string_view UsageLine;  // its line of the usage text, CP437
  SavedIn Block;
  int Offset;                  // of its byte within that block
  // The label of its check box in "Altre Opzioni", one row below the one
  // before; empty when the options page shows the choice its own way.
  std::string_view CheckBox;
  // Its key in quorlin.toml, and the words of its values in their order
  // (0, 1, ...); none for a number, or for a switch written true or false.
  std::string_view ConfigKey;
  std::array<std::string_view, 4> ConfigWords;
  // The long option that sets it ("--dialect", then "=" and a word); its
  // usage line goes with the forms beyond the classic options.
  std::string_view LongOption = {};
};

// A new choice is a field of FormatChoices (with its default) and a row here.
inline constexpr ChoiceSpec Choices[] = {
    {&FormatChoices::KeywordCase, &Formatter::KeywordCase, 'K', OptionValue::Digit1To4,
     "  -k[1,2,3,4]  ( 1=Usa Dizionario, 2=MAIUSCOLO, 3=minuscolo, 4=Ignora )", SavedIn::ClassicBlock,
     BlockChoicesOffset + 0, {}, "reserved_words", {"dictionary", "upper", "lower", "unchanged"}},
    {&FormatChoices::IdentifierCase, &Formatter::IdentifierCase, 'V', OptionValue::Digit1To4,
     "  -v[1,2,3,4]  ( 1=\"Standard\", 2=MAIUSCOLO, 3=minuscolo, 4=Ignora )", SavedIn::ClassicBlock,
     BlockChoicesOffset + 1, {}, "identifiers", {"standard", "upper", "lower", "unchanged"}},
    {&FormatChoices::IndentSpaces, &Formatter::IndentSpaces, 'S', OptionValue::Integer,
     "  -sN          ( N spazi di indentatura)", SavedIn::ClassicBlock, BlockChoicesOffset + 2, {}, "indent", {}},
    {&FormatChoices::ProcedureDivider, &Formatter::ProcedureDivider, 'P', OptionValue::PlusSwitch,
     "  -p[+,-]      ( \"+\"=usa divisore procedure, \"-\"=non usare divisore procedure )", SavedIn::ClassicBlock,
     BlockChoicesOffset + 3, "Usa divisore procedure", "divider", {}},
    {&FormatChoices::KeepComments, &Formatter::KeepComments, 'C', OptionValue::PlusSwitch,
     "  -c[+,-]      ( \"+\"=mantieni i commenti, \"-\"=elimina i commenti )", SavedIn::ExtraBlock,
     ExtraChoicesOffset + 0, "Mantieni commenti", "comments", {"drop", "keep"}},
    {&FormatChoices::Dialect, &Formatter::Dialect, 0, OptionValue::Word,
     "  --dialect=tp|objfpc|delphi|auto ( il linguaggio; auto: dal {$mode} del file )", SavedIn::ExtraBlock,
     ExtraChoicesOffset + 1, {}, "dialect", {"tp", "objfpc", "delphi", "auto"}, "--dialect"},
};

// Letters apart and not those of the file options, bytes apart and inside
// their block: checked when the table is compiled.
constexpr bool ChoicesAreConsistent() {
  for (const ChoiceSpec& a : Choices) {
    if (a.Option == 0 ? !a.LongOption.starts_with("--") || a.Value != OptionValue::Word
                      : a.Option < 'A' || a.Option > 'Z' || a.Option == 'I' || a.Option == 'O' || a.Option == 'D')
      return false;
    const bool classic = a.Block == SavedIn::ClassicBlock;
    if (classic ? a.Offset < BlockChoicesOffset || a.Offset >= SettingsBlockSize
                : a.Offset < ExtraChoicesOffset || a.Offset >= ExtraBlockSize)
      return false;
    if (a.ConfigKey.empty()) return false;
    for (const ChoiceSpec& b : Choices) {
      if (&a == &b) continue;
      if ((a.Option != 0 && a.Option == b.Option) || (!a.LongOption.empty() && a.LongOption == b.LongOption) ||
          a.Field == b.Field || (a.Block == b.Block && a.Offset == b.Offset) ||
          a.ConfigKey == b.ConfigKey)
        return false;
    }
  }
  return true;
}
static_assert(ChoicesAreConsistent());

// Where a choice's byte lies in the saved blocks.
constexpr unsigned char& ChoiceByte(const ChoiceSpec& choice, SettingsBlock& block, ExtraSettingsBlock& extra) {
  return choice.Block == SavedIn::ClassicBlock ? block.Bytes[choice.Offset] : extra.Bytes[choice.Offset];
}
constexpr unsigned char ChoiceByte(const ChoiceSpec& choice, const SettingsBlock& block,
                                   const ExtraSettingsBlock& extra) {
  return choice.Block == SavedIn::ClassicBlock ? block.Bytes[choice.Offset] : extra.Bytes[choice.Offset];
}

// The one writer of the saved blocks: the two dictionary names (each copied
// by its length, so the bytes behind a shorter one keep what they held),
// every choice, and the second block's magic. False, with both blocks
// untouched, when a name is longer than 255 bytes: cutting it would save a
// name that leads elsewhere.
constexpr bool StoreInBlocks(std::string_view dictionary, std::string_view asmDictionary, const FormatChoices& choices,
                             SettingsBlock& block, ExtraSettingsBlock& extra) {
  if (dictionary.size() > 255 || asmDictionary.size() > 255) return false;
  auto storeName = [&block](int offset, std::string_view name) {
    block.Bytes[offset] = static_cast<unsigned char>(name.size());
    for (size_t i = 0; i < name.size(); ++i) block.Bytes[offset + 1 + i] = static_cast<unsigned char>(name[i]);
  };
  storeName(0, dictionary);
  storeName(BlockAsmNameOffset, asmDictionary);
  for (int i = 0; i < ExtraChoicesOffset; ++i) extra.Bytes[i] = ExtraBlockMagic[i];
  for (const ChoiceSpec& c : Choices) ChoiceByte(c, block, extra) = choices.*c.Field;
  return true;
}

inline bool StoreSettingsInBlocks(const FormatSettings& settings, SettingsBlock& block, ExtraSettingsBlock& extra) {
  return StoreInBlocks(settings.DictionaryName, settings.AsmDictionaryName, settings, block, extra);
}

// The one reader: the dictionary names and every choice; the file names stay.
void CopyBlocksIntoSettings(const SettingsBlock& block, const ExtraSettingsBlock& extra, FormatSettings& settings);

// The blocks as delivered: the default names and choices, every other byte 0.
constexpr SettingsBlock DeliveredBlock() {
  SettingsBlock block{};
  ExtraSettingsBlock extra{};
  StoreInBlocks(DefaultDictionaryName, DefaultAsmDictionaryName, FormatChoices{}, block, extra);
  return block;
}
constexpr ExtraSettingsBlock DeliveredExtraBlock() {
  SettingsBlock block{};
  ExtraSettingsBlock extra{};
  StoreInBlocks(DefaultDictionaryName, DefaultAsmDictionaryName, FormatChoices{}, block, extra);
  return extra;
}

// Initialised data of the executable; "Salva Opzioni" rewrites the two saved
// blocks inside the program file. The factory values of the second block
// are DeliveredExtraBlock().
extern SettingsBlock FactorySettings;
extern SettingsBlock SavedSettings;
extern ExtraSettingsBlock SavedExtras;

extern FormatSettings CurrentSettings;

FormatSettings DefaultSettings();
std::string BlockString(const SettingsBlock& block, int offset);
// Sets a name and clears the bytes behind it.
void SetBlockString(SettingsBlock& block, int offset, const std::string& s);
// CurrentSettings := the saved names and choices; the file names stay.
void LoadSavedSettings();

}  // namespace quorlin
