// The one home of the settings: every choice of the table reaches the
// engine, the command line, the usage text and the saved blocks, and the
// defaults are the same wherever they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_formatter.h"
#include "app/command_line.h"
#include "app/settings.h"
#include "support/settings_printer.h"

namespace quorlin {
namespace {

// A value of the choice other than its default, and the option text that
// sets it.
struct Changed {
  uint8_t Value;
  std::string Option;
};

// The value is picked from the default of a fresh FormatChoices, so it differs from it whatever
// that default is. The table holds option letters in upper case; adding 32 gives the lower-case
// letter the command line is given.
Changed ChangedValue(const ChoiceSpec& c) {
  const std::string dash = std::string("-") + static_cast<char>(c.Option + 32);
  const uint8_t fallback = FormatChoices{}.*c.Field;
  switch (c.Value) {
    // The digit typed is one more than the value stored: a default of 2 gives the value 1, typed
    // as "2"; any other default gives 2, typed as "3".
    case OptionValue::Digit1To4: {
      const uint8_t v = fallback == 2 ? 1 : 2;
      return {v, dash + static_cast<char>('1' + v)};
    }
    // The text keeps the full sum while the value is cut to a byte, so the two agree only for
    // defaults up to 218.
    case OptionValue::Integer: return {static_cast<uint8_t>(fallback + 37), dash + std::to_string(fallback + 37)};
    case OptionValue::PlusSwitch: return {static_cast<uint8_t>(fallback ? 0 : 1), dash + (fallback ? "-" : "+")};
    // The value is an index into ConfigWords, so a choice whose default is 1 needs a word at index
    // 2.
    case OptionValue::Word: {
      const uint8_t v = fallback == 1 ? 2 : 1;
      return {v, std::string(c.LongOption) + "=" + std::string(c.ConfigWords[v])};
    }
  }
  return {0, {}};
}

TEST(Choices, EachReachesTheCommandLineTheSavedBlocksAndTheEngine) {
  for (const ChoiceSpec& c : Choices) {
    const Changed changed = ChangedValue(c);
    SCOPED_TRACE(changed.Option);
    FormatSettings want;
    // One field alone leaves its default, so the whole comparisons below also catch an option that
    // disturbs another field.
    want.*c.Field = changed.Value;

    FormatSettings parsed;
    ASSERT_TRUE(ParseCommandLine({changed.Option}, parsed));
    EXPECT_EQ(want, parsed);

    SettingsBlock block = DeliveredBlock();
    ExtraSettingsBlock extra = DeliveredExtraBlock();
    ASSERT_TRUE(StoreSettingsInBlocks(want, block, extra));
    // Reads the stored byte directly: a store and a load that shared one wrong position would
    // still pass the round trip below.
    EXPECT_EQ(changed.Value, ChoiceByte(c, block, extra));
    FormatSettings loaded;
    // Names unlike those in want, so that a load which leaves them alone can show.
    loaded.DictionaryName = loaded.AsmDictionaryName = "elsewhere";
    CopyBlocksIntoSettings(block, extra, loaded);
    EXPECT_EQ(want, loaded);

    Formatter engine;
    CopySettings(want, engine);
    for (const ChoiceSpec& other : Choices)
      EXPECT_EQ(want.*other.Field, engine.*other.EngineField) << other.Option;

    // A long option's line goes with the other forms.
    const auto usage = c.Option ? UsageLines() : HelpLines();
    EXPECT_EQ(1, std::count(usage.begin(), usage.end(), std::string(c.UsageLine)));
  }
}

TEST(Choices, TheUsageTextListsThemBetweenTheFileOptionsAndD) {
  const auto& usage = UsageLines();
  auto first = std::find(usage.begin(), usage.end(), std::string(Choices[0].UsageLine));
  ASSERT_NE(usage.end(), first);
  // The line before the first choice is read here, so the choices can't open the usage text.
  EXPECT_EQ(0u, first[-1].find("  -oOUTPUTFILE.PAS"));
  for (const ChoiceSpec& c : Choices)
    if (c.Option) {
      // Steps only for choices with a letter: their lines must stand together in table order,
      // which leaves first on the line after the last one.
      EXPECT_EQ(std::string(c.UsageLine), *first++);
    }
  EXPECT_EQ(0u, first->find("  -d "));
}

TEST(Defaults, TheSameForTheFacesTheEngineAndTheDeliveredBlocks) {
  const FormatSettings defaults;
  EXPECT_EQ(defaults, DefaultSettings());
  EXPECT_EQ("INPUT.PAS", defaults.InputName);
  EXPECT_EQ("OUTPUT.PAS", defaults.OutputName);

  const Formatter engine;
  EXPECT_EQ(defaults.InputName, engine.InputName);
  EXPECT_EQ(defaults.OutputName, engine.OutputName);
  EXPECT_EQ(defaults.DictionaryName, engine.DictionaryName);
  EXPECT_EQ(defaults.AsmDictionaryName, engine.AsmDictionaryName);
  for (const ChoiceSpec& c : Choices) EXPECT_EQ(defaults.*c.Field, engine.*c.EngineField) << c.Option;

  FormatSettings loaded;
  loaded.DictionaryName = loaded.AsmDictionaryName = "elsewhere";
  loaded.KeywordCase = 3;
  CopyBlocksIntoSettings(DeliveredBlock(), DeliveredExtraBlock(), loaded);
  EXPECT_EQ(defaults, loaded);

  // The blocks in the program are the delivered ones; the second carries
  // its magic.
  const SettingsBlock delivered = DeliveredBlock();
  const ExtraSettingsBlock deliveredExtra = DeliveredExtraBlock();
  EXPECT_EQ(0, std::memcmp(delivered.Bytes, FactorySettings.Bytes, SettingsBlockSize));
  EXPECT_EQ(0, std::memcmp(delivered.Bytes, SavedSettings.Bytes, SettingsBlockSize));
  EXPECT_EQ(0, std::memcmp(deliveredExtra.Bytes, SavedExtras.Bytes, ExtraBlockSize));
  EXPECT_EQ(std::string("QRL\1", 4), std::string(reinterpret_cast<const char*>(SavedExtras.Bytes), 4));
}

}  // namespace
}  // namespace quorlin
