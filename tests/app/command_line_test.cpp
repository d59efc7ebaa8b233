// The batch options, applied left to right.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/settings.h"

namespace quorlin {
namespace {

struct OptionCase {
  std::vector<std::string> params;
  bool ok;
  FormatSettings expected;
};

FormatSettings With(void (*change)(FormatSettings&)) {
  FormatSettings s = DefaultSettings();
  change(s);
  return s;
}

void ExpectSettings(const FormatSettings& want, const FormatSettings& got, const std::string& what) {
  EXPECT_EQ(want.InputName, got.InputName) << what;
  EXPECT_EQ(want.OutputName, got.OutputName) << what;
  EXPECT_EQ(want.DictionaryName, got.DictionaryName) << what;
  EXPECT_EQ(want.AsmDictionaryName, got.AsmDictionaryName) << what;
  EXPECT_EQ(want.KeywordCase, got.KeywordCase) << what;
  EXPECT_EQ(want.IdentifierCase, got.IdentifierCase) << what;
  EXPECT_EQ(want.IndentSpaces, got.IndentSpaces) << what;
  EXPECT_EQ(want.ProcedureDivider, got.ProcedureDivider) << what;
  EXPECT_EQ(want.KeepComments, got.KeepComments) << what;
}

TEST(ParseCommandLine, AppliesOptionsLeftToRight) {
  const std::vector<OptionCase> cases = {
      // File names keep the case the user typed; option letters do not matter.
      {{"-iold.pas"}, true, With([](FormatSettings& s) { s.InputName = "old.pas"; })},
      {{"/Iold.pas"}, true, With([](FormatSettings& s) { s.InputName = "old.pas"; })},
      {{"-oOut.Pas"}, true, With([](FormatSettings& s) { s.OutputName = "Out.Pas"; })},
      {{"-i"}, true, With([](FormatSettings& s) { s.InputName = ""; })},
      {{"-K3"}, true, With([](FormatSettings& s) { s.KeywordCase = 2; })},
      {{"-k3"}, true, With([](FormatSettings& s) { s.KeywordCase = 2; })},
      {{"-k12"}, true, With([](FormatSettings& s) { s.KeywordCase = 0; })},
      {{"-v4"}, true, With([](FormatSettings& s) { s.IdentifierCase = 3; })},
      {{"-s4"}, true, With([](FormatSettings& s) { s.IndentSpaces = 4; })},
      {{"-s$10"}, true, With([](FormatSettings& s) { s.IndentSpaces = 16; })},
      {{"-s$ff"}, true, With([](FormatSettings& s) { s.IndentSpaces = 255; })},
      {{"-s300"}, true, With([](FormatSettings& s) { s.IndentSpaces = 44; })},
      {{"-s-1"}, true, With([](FormatSettings& s) { s.IndentSpaces = 255; })},
      {{"-s+3"}, true, With([](FormatSettings& s) { s.IndentSpaces = 3; })},
      {{"-s2147483647"}, true, With([](FormatSettings& s) { s.IndentSpaces = 255; })},
      {{"-s-2147483648"}, true, With([](FormatSettings& s) { s.IndentSpaces = 0; })},
      {{"-s$FFFFFFFF"}, true, With([](FormatSettings& s) { s.IndentSpaces = 255; })},
      {{"-p+"}, true, With([](FormatSettings& s) { s.ProcedureDivider = 1; })},
      {{"-p-"}, true, With([](FormatSettings& s) { s.ProcedureDivider = 0; })},
      {{"-p"}, true, With([](FormatSettings& s) { s.ProcedureDivider = 0; })},
      {{"-p+x"}, true, With([](FormatSettings& s) { s.ProcedureDivider = 0; })},
      {{"-c+"}, true, With([](FormatSettings& s) { s.KeepComments = 1; })},
      {{"/C+"}, true, With([](FormatSettings& s) { s.KeepComments = 1; })},
      {{"-c+", "-c-"}, true, DefaultSettings()},
      {{"-c+", "-c"}, true, DefaultSettings()},
      {{"-c+", "-c+x"}, true, DefaultSettings()},
      {{"-c+", "-cx"}, true, DefaultSettings()},
      {{"-k2", "-k3"}, true, With([](FormatSettings& s) { s.KeywordCase = 2; })},
      {{"-dwhatever"}, true, DefaultSettings()},
  };
  for (const OptionCase& c : cases) {
    FormatSettings s = DefaultSettings();
    const std::string what = c.params.empty() ? "" : c.params[0];
    EXPECT_EQ(c.ok, ParseCommandLine(c.params, s)) << what;
    ExpectSettings(c.expected, s, what);
  }
}

TEST(ParseCommandLine, RefusesWhatItDoesNotUnderstand) {
  const std::vector<std::vector<std::string>> bad = {
      {"-k"},   {"-k0"}, {"-k5"},  {"-kx"}, {"-v"},         {"-v9"},          {"-s"},
      {"-s2x"}, {"-s$"}, {"-s+"},  {"-x"},  {"x.pas"},      {"-"},            {"/"},
      {"-i", "name.pas"}, {"-s2147483648"}, {"-s$100000000"}, {"-s--1"},
  };
  for (const auto& params : bad) {
    FormatSettings s = DefaultSettings();
    EXPECT_FALSE(ParseCommandLine(params, s)) << params.back();
  }
}

TEST(ParseCommandLine, OptionsBeforeTheBadOneAreApplied) {
  FormatSettings s = DefaultSettings();
  EXPECT_FALSE(ParseCommandLine({"-k2", "-q", "-k3"}, s));
  EXPECT_EQ(1, s.KeywordCase);
}

TEST(ParseCommandLine, SavedSettingsComeInWhereDStands) {
  const SettingsBlock kept = SavedSettings;
  SetBlockString(SavedSettings, 0, "D:\\DZ\\TPASCAL7.WRD");
  SetBlockString(SavedSettings, BlockAsmNameOffset, "asm.wrd");
  SavedSettings.Bytes[BlockChoicesOffset + 0] = 1;
  SavedSettings.Bytes[BlockChoicesOffset + 1] = 3;
  SavedSettings.Bytes[BlockChoicesOffset + 2] = 4;
  SavedSettings.Bytes[BlockChoicesOffset + 3] = 0;

  FormatSettings s = DefaultSettings();
  ASSERT_TRUE(ParseCommandLine({"-k3", "-ia.pas", "-d", "-s7", "-ob.pas"}, s));
  EXPECT_EQ("a.pas", s.InputName);
  EXPECT_EQ("b.pas", s.OutputName);
  EXPECT_EQ("D:\\DZ\\TPASCAL7.WRD", s.DictionaryName);
  EXPECT_EQ("asm.wrd", s.AsmDictionaryName);
  EXPECT_EQ(1, s.KeywordCase);  // -d came after -k3
  EXPECT_EQ(3, s.IdentifierCase);
  EXPECT_EQ(7, s.IndentSpaces);  // -s7 came after -d
  EXPECT_EQ(0, s.ProcedureDivider);
  SavedSettings = kept;
}

TEST(ParseCommandLine, DBringsBackTheSavedCommentChoiceInItsPlace) {
  // Nothing saves the choice yet: the saved one is "drop".
  FormatSettings s = DefaultSettings();
  ASSERT_TRUE(ParseCommandLine({"-c+", "-d"}, s));
  EXPECT_EQ(0, s.KeepComments);
  ASSERT_TRUE(ParseCommandLine({"-d", "-c+"}, s));
  EXPECT_EQ(1, s.KeepComments);
}

TEST(SettingsBlocks, DeliveredValuesInTheirLayout) {
  for (const SettingsBlock* b : {&FactorySettings, &SavedSettings}) {
    EXPECT_EQ("TPASCAL7.WRD", BlockString(*b, 0));
    EXPECT_EQ("BASM.WRD", BlockString(*b, BlockAsmNameOffset));
    EXPECT_EQ(0, b->Bytes[512]);
    EXPECT_EQ(0, b->Bytes[513]);
    EXPECT_EQ(2, b->Bytes[514]);
    EXPECT_EQ(1, b->Bytes[515]);
    int nonZero = 0;
    for (unsigned char c : b->Bytes) nonZero += c != 0;
    EXPECT_EQ(1 + 12 + 1 + 8 + 2, nonZero);  // every other byte is 0
  }
}

TEST(UsageText, LinesAsShown) {
  const auto& lines = UsageLines();
  ASSERT_EQ(14u, lines.size());
  EXPECT_EQ(0u, lines[0].find("Quorlin 1.0"));
  EXPECT_EQ("", lines[1]);
  EXPECT_EQ("Sintassi:", lines[2]);
  EXPECT_EQ("  -v[1,2,3,4]  ( 1=\"Standard\", 2=MAIUSCOLO, 3=minuscolo, 4=Ignora )", lines[6]);
  EXPECT_EQ("  -p[+,-]      ( \"+\"=usa divisore procedure, \"-\"=non usare divisore procedure )", lines[8]);
  EXPECT_EQ("  -c[+,-]      ( \"+\"=mantieni i commenti, \"-\"=elimina i commenti )", lines[9]);
  EXPECT_EQ("  -d           ( usa le opzioni salvate precedentemente )", lines[10]);
  EXPECT_EQ("Esempio: QUORLIN -iOLDPROG.PAS -oNEWPROG.PAS -s2 -k1 -v4 -p-", lines[12]);
  EXPECT_EQ("", lines[13]);
}

}  // namespace
}  // namespace quorlin
