// The batch options, applied left to right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "app/settings.h"
#include "support/settings_printer.h"
#include "support/temp_dir.h"

namespace quorlin {
namespace {

// One row of the classic table. The expected settings are compared whole, so an option that also
// disturbed a neighbouring field would fail its row.
struct OptionCase {
  std::vector<std::string> params;
  bool ok;
  FormatSettings expected;
};

// Starts from the defaults so that a row spells out just the fields its options change. The
// parameter is a plain function pointer: the lambdas passed here convert to it because they
// capture nothing.
FormatSettings With(void (*change)(FormatSettings&)) {
  FormatSettings s = DefaultSettings();
  change(s);
  return s;
}

// Covers the two-argument form on input it accepts. Repeated options are legal and the later one
// wins: -k2 then -k3 leaves 2, and -c+ followed by a bare -c ends at the default, which drops
// comments.
TEST(ParseCommandLine, AppliesOptionsLeftToRight) {
  // Choice digits are stored less one, so -k3 gives 2 and -v4 gives 3, and text after the digit is
  // passed over: -k12 reads as -k1 and gives 0. The -s number is read whole, in decimal or in hex
  // after "$", and its low byte is kept: 300 is 256 + 44, so 44 remains, and -1 becomes 255. The +
  // of -p and -c counts when nothing follows it; -p+x gives 0 like -p-.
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
  // Settings are made afresh for each row, because the parser changes them in place and one row's
  // options would otherwise show up in the next.
  for (const OptionCase& c : cases) {
    FormatSettings s = DefaultSettings();
    const std::string what = c.params.empty() ? "" : c.params[0];
    EXPECT_EQ(c.ok, ParseCommandLine(c.params, s)) << what;
    EXPECT_EQ(c.expected, s) << what;
  }
}

// Marks the edges of what the accepting table allows. A choice must be a digit from 1 to 4, and a
// number must be used up to its last character: -s2x fails where -k12 passes. Decimal stops at
// 2147483647 and hex at $FFFFFFFF; one more is refused, not wrapped. A name must be attached to
// its option: in "-i", "name.pas" the bare -i is valid and the second parameter is what fails.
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

// A failed parse does not roll back. -k2 has already stored 1 when -q stops the loop, and -k3 is
// not reached, or the value would be 2. A caller that wants untouched settings after a failure has
// to keep its own copy.
TEST(ParseCommandLine, OptionsBeforeTheBadOneAreApplied) {
  FormatSettings s = DefaultSettings();
  EXPECT_FALSE(ParseCommandLine({"-k2", "-q", "-k3"}, s));
  EXPECT_EQ(1, s.KeywordCase);
}

// -d copies the saved block over the settings at its place in the sequence, so choices before it
// are overwritten and choices after it win. The input name given before -d survives, since the
// block brings the dictionary names and choices but no file names.
TEST(ParseCommandLine, SavedSettingsComeInWhereDStands) {
  // SavedSettings is a global that other tests read too, among them the one that checks its
  // delivered bytes, so a copy is kept to put back at the end.
  const SettingsBlock kept = SavedSettings;
  SetBlockString(SavedSettings, 0, "D:\\DZ\\TPASCAL7.WRD");
  SetBlockString(SavedSettings, BlockAsmNameOffset, "asm.wrd");
  // The four choices lie in the order keyword case, identifier case, indent, procedure divider, in
  // the stored form that counts cases from 0. They differ from the delivered values, so a -d that
  // did nothing would be noticed.
  SavedSettings.Bytes[BlockChoicesOffset + 0] = 1;
  SavedSettings.Bytes[BlockChoicesOffset + 1] = 3;
  SavedSettings.Bytes[BlockChoicesOffset + 2] = 4;
  SavedSettings.Bytes[BlockChoicesOffset + 3] = 0;

  FormatSettings s = DefaultSettings();
  ASSERT_TRUE(ParseCommandLine({"-k3", "-ia.pas", "-d", "-s7", "-ob.pas"}, s));
  // Built from an empty FormatSettings and not from DefaultSettings(), so the names and choices
  // below are stated in full and owe nothing to the defaults.
  FormatSettings want;
  want.InputName = "a.pas";
  want.OutputName = "b.pas";
  want.DictionaryName = "D:\\DZ\\TPASCAL7.WRD";
  want.AsmDictionaryName = "asm.wrd";
  want.KeywordCase = 1;  // -d came after -k3
  want.IdentifierCase = 3;
  want.IndentSpaces = 7;  // -s7 came after -d
  want.ProcedureDivider = 0;
  EXPECT_EQ(want, s);
  SavedSettings = kept;
}

// Covers the three-argument form, which also fills a BatchRequest with paths and long options. The
// two-argument form refuses a bare file name; here it is collected.
TEST(ParseCommandLine, NewFormsBesideTheClassicOptions) {
  using Paths = std::vector<std::string>;
  // The paths and fileForm columns hold for refused rows as well: they record what was gathered by
  // the time of the failure, as in "a.pas", "-k5", where a.pas stays in the list. fileForm turns
  // true with the first path or with a lone "--", even if no path follows it. An empty parameter
  // is a path after "--" and an error before it.
  const struct {
    std::vector<std::string> params;
    bool ok;
    Paths paths;
    bool fileForm;
  } cases[] = {
      {{"a.pas", "src"}, true, {"a.pas", "src"}, true},
      // Options anywhere apply to every file.
      {{"a.pas", "-k2", "b.pas"}, true, {"a.pas", "b.pas"}, true},
      // After a lone "--" everything is a path, even what looks like an option.
      {{"-k2", "--", "/abs/x.pas", "-k3", "--", "--help", ""}, true, {"/abs/x.pas", "-k3", "--", "--help", ""}, true},
      {{"--"}, true, {}, true},
      // -i and -o cannot name the file of a run over files.
      {{"-ia.pas", "b.pas"}, false, {"b.pas"}, true},
      {{"b.pas", "-oa.pas"}, false, {"b.pas"}, true},
      {{"-i", "name.pas"}, false, {"name.pas"}, true},
      {{"-ia.pas", "--"}, false, {}, true},
      // Long options are spelled in full, in lower case.
      {{"--check", "--no-verify", "--jobs=3", "x"}, true, {"x"}, true},
      {{"--CHECK"}, false, {}, false},
      {{"--jobs"}, false, {}, false},
      {{"--jobs="}, false, {}, false},
      {{"--jobs=0"}, false, {}, false},
      {{"--jobs=-1"}, false, {}, false},
      {{"--jobs=2x"}, false, {}, false},
      {{"--jobs=9999999999"}, false, {}, false},
      {{"--frobnicate"}, false, {}, false},
      // The window is the interactive face: it takes no other parameter.
      {{"--window", "-ia.pas"}, false, {}, false},
      {{"a.pas", "--window"}, false, {"a.pas"}, true},
      {{"---"}, false, {}, false},
      // A classic option still refuses what it refused.
      {{"a.pas", "-k5"}, false, {"a.pas"}, true},
      {{""}, false, {}, false},
  };
  // The request is new for each row too, as paths are added to it and would pile up across rows.
  for (const auto& c : cases) {
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    const std::string what = ::testing::PrintToString(c.params);
    EXPECT_EQ(c.ok, ParseCommandLine(c.params, s, r)) << what;
    EXPECT_EQ(c.paths, r.Paths.Names) << what;
    EXPECT_EQ(c.fileForm, r.FileForm) << what;
  }
}

// Long options, classic options and a path may be mixed in any order, and each keeps its own
// meaning: -K3 still stores 2 between two long options.
TEST(ParseCommandLine, LongOptionsAndTheirValues) {
  FormatSettings s = DefaultSettings();
  BatchRequest r;
  ASSERT_TRUE(ParseCommandLine({"--jobs=12", "-K3", "--check", "src", "--no-verify", "-s4", "--follow-links"}, s, r));
  EXPECT_EQ(12u, r.Jobs);
  EXPECT_TRUE(r.Check);
  EXPECT_TRUE(r.NoVerify);
  EXPECT_TRUE(r.Paths.FollowLinks);
  EXPECT_FALSE(r.Classic());
  EXPECT_EQ(2, s.KeywordCase);
  EXPECT_EQ(4, s.IndentSpaces);

  // The other side: with just -i, -o and a choice the request stays classic and its extra fields
  // keep their initial values. Jobs is 0 when --jobs was not given, which cannot be confused with
  // a given count because --jobs=0 is refused.
  BatchRequest plain;
  FormatSettings t = DefaultSettings();
  ASSERT_TRUE(ParseCommandLine({"-ia.pas", "-ob.pas", "-k2"}, t, plain));
  EXPECT_TRUE(plain.Classic());
  EXPECT_EQ(0u, plain.Jobs);
  EXPECT_FALSE(plain.Check || plain.NoVerify || plain.Help || plain.Version || plain.Paths.FollowLinks);
}

// The forms that write into a repository keep comments unless a -c option
// says otherwise, and take the source's line ends unless --eol says; the
// classic run keeps its defaults, --eol apart.
TEST(ParseCommandLine, RepositoryFormsTakeTheirOwnDefaults) {
  // An empty lineEnds means that no --eol was given, which differs from an explicit --eol=auto.
  // Rows that leave out the dialect expect DialectAuto, the default of the repository forms; the
  // classic rows name DialectTp.
  const struct {
    std::vector<std::string> params;
    bool repository;
    uint8_t keepComments;
    std::optional<LineEndStyle> lineEnds;
    uint8_t dialect = DialectAuto;
  } cases[] = {
      {{"a.pas"}, true, 1, {}},
      {{"-i-", "-o-"}, true, 1, {}},
      {{"--check", "src"}, true, 1, {}},
      {{"-c-", "a.pas"}, true, 0, {}},
      {{"a.pas", "-c"}, true, 0, {}},
      {{"-d", "a.pas"}, true, 1, {}},  // the saved choice is no -c option
      {{"--eol=lf", "a.pas"}, true, 1, LineEndStyle::Lf},
      {{"--eol=crlf", "--eol=auto", "-i-"}, true, 1, LineEndStyle::Auto},
      {{"--dialect=tp", "a.pas"}, true, 1, {}, DialectTp},
      {{"a.pas", "--dialect=delphi"}, true, 1, {}, DialectDelphi},
      {{"-ia.pas", "-ob.pas"}, false, 0, {}, DialectTp},
      {{"-ia.pas", "-ob.pas", "--eol=crlf"}, false, 0, LineEndStyle::CrLf, DialectTp},
      {{"-ia.pas", "-ob.pas", "--dialect=objfpc"}, false, 0, {}, DialectObjFpc},
      {{"-ia.pas", "-ob.pas", "--dialect=auto"}, false, 0, {}, DialectAuto},
  };
  // The form may be known only after the choices were read, as in "-c-", "a.pas". Comments must
  // then stay dropped, although 0 is also the plain default, so the parser has to know that a -c
  // option was seen and cannot judge by the value. With "-d", "a.pas" the saved 0 gives way to 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    ASSERT_TRUE(ParseCommandLine(c.params, s, r));
    EXPECT_EQ(c.repository, s.RepositoryForm);
    EXPECT_EQ(c.keepComments, s.KeepComments);
    EXPECT_EQ(c.lineEnds, s.LineEnds);
    EXPECT_EQ(c.dialect, s.Dialect);
  }
  // Names and values must match exactly, in lower case, with no prefix accepted: lfx is not lf and
  // --dialectx is not --dialect. A valid path follows each one, so the refusal can come only from
  // the option.
  for (const char* bad : {"--eol", "--eol=", "--eol=LF", "--eol=cr", "--eol=lfx", "--dialect", "--dialect=",
                          "--dialect=fpc", "--dialect=TP", "--dialectx=tp"}) {
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    EXPECT_FALSE(ParseCommandLine({bad, "a.pas"}, s, r)) << bad;
  }
}

// A parameter read as an option that passes over part of it is refused
// where a file of that name exists (`quorlin *.pas` beside -k2.pas), and
// read as before where none does. A reading that takes it whole stays.
TEST(ParseCommandLine, AnOptionThatIgnoresPartOfAFileNameIsRefused) {
  // Each row is parsed twice, first with no such file and then with it. expected is compared where
  // the parse succeeds. For example -V3x reads as -v3 and gives 2 while no file has that name, and
  // is refused once one does.
  const struct {
    std::string param;
    bool refused;  // with the file there
    bool ok;       // without it
    FormatSettings expected;
  } cases[] = {
      {"-dash.pas", true, true, DefaultSettings()},
      {"-k2.pas", true, true, With([](FormatSettings& s) { s.KeywordCase = 1; })},
      {"-V3x", true, true, With([](FormatSettings& s) { s.IdentifierCase = 2; })},
      {"-pascal.pas", true, true, With([](FormatSettings& s) { s.ProcedureDivider = 0; })},
      {"-p+x", true, true, With([](FormatSettings& s) { s.ProcedureDivider = 0; })},
      {"-c+.pas", true, true, DefaultSettings()},
      {"-d", false, true, DefaultSettings()},
      {"-k2", false, true, With([](FormatSettings& s) { s.KeywordCase = 1; })},
      {"-p+", false, true, DefaultSettings()},
      {"-c-", false, true, DefaultSettings()},
      {"-p", false, true, With([](FormatSettings& s) { s.ProcedureDivider = 0; })},
      {"-s4", false, true, With([](FormatSettings& s) { s.IndentSpaces = 4; })},
      {"-ix.pas", false, true, With([](FormatSettings& s) { s.InputName = "x.pas"; })},
      // Not read as an option at all: the usage error it always was.
      {"-k5.pas", false, false, DefaultSettings()},
      {"-s4.pas", false, false, DefaultSettings()},
      {"-x.pas", false, false, DefaultSettings()},
  };
  testing::TempDir dir;
  // The parameters are relative names, so the lookup depends on the current directory. That is
  // shared by the whole process and is put back at the end, before the temporary directory goes
  // out of scope.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  for (const auto& c : cases) {
    // The pass without the file has to come first, as the second pass creates it.
    for (const bool present : {false, true}) {
      // The unnamed stream is destroyed at the end of this statement, so the file is written and
      // closed before the parser looks for it.
      if (present) std::ofstream(c.param) << "program p; end.";
      FormatSettings s = DefaultSettings();
      BatchRequest r;
      // Splits two kinds of failure. -k2.pas beside its file is refused and reported in
      // OptionNamingAFile; -k5.pas fails with or without a file and leaves that field empty, so a
      // caller can tell the clash from an ordinary usage error.
      const bool refused = present && c.refused;
      const std::string what = c.param + (present ? " beside its file" : "");
      EXPECT_EQ(!refused && c.ok, ParseCommandLine({c.param}, s, r)) << what;
      EXPECT_EQ(refused ? c.param : "", r.OptionNamingAFile) << what;
      if (!refused && c.ok) {
        EXPECT_EQ(c.expected, s) << what;
      }
    }
    // Removed after each row so that a file left behind cannot affect the rows that follow.
    std::filesystem::remove(c.param);
  }
  std::filesystem::current_path(before);
}

// A parameter that begins with "/" is a path where it names something or
// holds a second "/" (tab completion, $PWD/src, editors); otherwise the
// classic option it always was.
TEST(ParseCommandLine, AbsolutePathsAreFiles) {
  // The first row relies on a root directory that has /dev, while /proj/missing.pas need not exist
  // because its second "/" decides. A lone "/" is a path here, though the two-argument form, which
  // takes no paths, refuses it.
  const struct {
    std::string param;
    bool path;
  } cases[] = {
      {"/dev", true},                       // exists: no -d
      {"/proj/missing.pas", true},          // a second "/": no -p
      {"/code/project/main.pas", true},     // no -c
      {"/data/x", true},
      {"/", true},
      {"/K2", false},                       // the classic option
      {"/p-", false},
      {"/iinput.pas", false},
      {"/no-such-name-here", false},        // read as -n: not understood
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    // The result is kept, not asserted, because the rows that are no path end in two ways: /K2
    // parses as an option, while /no-such-name-here fails. Both must leave the path condition
    // below false.
    const bool parsed = ParseCommandLine({c.param}, s, r);
    EXPECT_EQ(c.path, parsed && r.FileForm && r.Paths.Names == std::vector<std::string>{c.param});
    // UsesNewForms has to sort "/" parameters by the same rule as the parser, or the two would
    // disagree about which form was used.
    EXPECT_EQ(c.path, UsesNewForms({c.param}));
  }
  FormatSettings s = DefaultSettings();
  BatchRequest r;
  ASSERT_TRUE(ParseCommandLine({"--check", "/data/x"}, s, r));
  EXPECT_TRUE(r.Check);
  EXPECT_EQ(std::vector<std::string>{"/data/x"}, r.Paths.Names);
}

// --help and --version end the parse with success at once, so errors that would show up later do
// not arise. "-ia.pas", "b.pas" is refused by itself, but passes when --help follows. An error met
// earlier has already ended the parse, and then neither flag is set.
TEST(ParseCommandLine, HelpAndVersionStopTheParseWhereTheyStand) {
  const struct {
    std::vector<std::string> params;
    bool ok, help, version;
  } cases[] = {
      {{"--help"}, true, true, false},
      {{"--version"}, true, false, true},
      {{"-k2", "--version", "-k9"}, true, false, true},  // what follows is not looked at
      {{"-ia.pas", "b.pas", "--help"}, true, true, false},
      {{"-k9", "--help"}, false, false, false},           // a bad option before it still counts
      {{"--", "--help"}, true, false, false},             // a file named --help
  };
  for (const auto& c : cases) {
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    const std::string what = ::testing::PrintToString(c.params);
    EXPECT_EQ(c.ok, ParseCommandLine(c.params, s, r)) << what;
    EXPECT_EQ(c.help, r.Help) << what;
    EXPECT_EQ(c.version, r.Version) << what;
  }
}

// The two-argument form accepts whatever still amounts to one named file in and one out. What
// counts is the state after the last parameter: "-i-", "-ia.pas" passes because the later name
// replaces the stream, but adding -o- fails because the output is still one.
TEST(ParseCommandLine, ClassicParseRefusesTheFormsBeyondTheClassicRun) {
  for (const std::vector<std::string>& params : std::vector<std::vector<std::string>>{
           {"a.pas"}, {"--"}, {"--check"}, {"--help"}, {"--version"}, {"-i-"}, {"-O-"}, {"-i-", "-ia.pas", "-o-"}}) {
    FormatSettings s = DefaultSettings();
    EXPECT_FALSE(ParseCommandLine(params, s)) << params[0];
  }
  // These change nothing in a run of one file into another.
  for (const std::vector<std::string>& params : std::vector<std::vector<std::string>>{
           {"--jobs=2", "-ia.pas"}, {"--no-verify"}, {"--follow-links"}, {"-i-", "-ia.pas"}}) {
    FormatSettings s = DefaultSettings();
    EXPECT_TRUE(ParseCommandLine(params, s)) << params[0];
  }
}

// A stream is meant when the name is exactly one dash, and each -i or -o replaces the one before
// it. Input and output are independent, so either may be a stream alone.
TEST(ParseCommandLine, StreamsAreTheLastDash) {
  const struct {
    std::vector<std::string> params;
    bool in, out;
  } cases[] = {
      {{"-i-"}, true, false}, {{"/O-"}, false, true}, {{"-i-", "-o-"}, true, true},
      {{"-i-", "-ix.pas"}, false, false}, {{"-i--"}, false, false},  // -i-- names a file "--"
  };
  for (const auto& c : cases) {
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    ASSERT_TRUE(ParseCommandLine(c.params, s, r)) << c.params[0];
    EXPECT_EQ(c.in, r.InputStream) << c.params[0];
    EXPECT_EQ(c.out, r.OutputStream) << c.params[0];
  }
}

// UsesNewForms does not ask whether the parameters are valid. An unknown --frob counts as a new
// form, and the scan goes on past a bad option: "-k9" alone is false, "-k9", "a.pas" is true. A
// single dash and an empty parameter do not count.
TEST(UsesNewForms, WhatMakesAUsageErrorPlainText) {
  const struct {
    std::vector<std::string> params;
    bool uses;
  } cases[] = {
      {{"-k9"}, false},  {{"-x", "/Iold.pas"}, false}, {{"-"}, false},         {{""}, false},
      {{"-k9", "a.pas"}, true}, {{"--frob"}, true},    {{"-k9", "-i-"}, true}, {{"/O-"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.uses, UsesNewForms(c.params)) << ::testing::PrintToString(c.params);
}

TEST(ParseCommandLine, DBringsBackTheSavedCommentChoiceInItsPlace) {
  // The delivered second block keeps "drop".
  FormatSettings s = DefaultSettings();
  ASSERT_TRUE(ParseCommandLine({"-c+", "-d"}, s));
  EXPECT_EQ(0, s.KeepComments);
  // The same settings are used again on purpose of order alone: -d first brings back 0, then -c+
  // raises it to 1. With the order reversed, as above, the 1 is lost.
  ASSERT_TRUE(ParseCommandLine({"-d", "-c+"}, s));
  EXPECT_EQ(1, s.KeepComments);
}

TEST(SettingsBlocks, DeliveredValuesInTheirLayout) {
  // Both blocks must start out alike, so that -d changes nothing until other choices have been
  // saved.
  for (const SettingsBlock* b : {&FactorySettings, &SavedSettings}) {
    EXPECT_EQ("TPASCAL7.WRD", BlockString(*b, 0));
    EXPECT_EQ("BASM.WRD", BlockString(*b, BlockAsmNameOffset));
    // The choice bytes behind the two names: both cases at their first value, an indent of 2, the
    // procedure divider on.
    EXPECT_EQ(0, b->Bytes[512]);
    EXPECT_EQ(0, b->Bytes[513]);
    EXPECT_EQ(2, b->Bytes[514]);
    EXPECT_EQ(1, b->Bytes[515]);
    // Counting the bytes that are not 0 covers the unused rest of the block without listing it.
    // The sum is 24: one byte plus 12 characters for the first name, one plus 8 for the second,
    // and the two choices that are not 0.
    int nonZero = 0;
    for (unsigned char c : b->Bytes) nonZero += c != 0;
    EXPECT_EQ(1 + 12 + 1 + 8 + 2, nonZero);  // every other byte is 0
  }
}

TEST(UsageText, HelpAddsASectionInsideEightyColumns) {
  const std::vector<std::string> help = HelpLines();
  const auto& usage = UsageLines();
  // Must stop the test on failure: the comparison below reads usage.size() lines from help, and
  // the heading is looked up one past them.
  ASSERT_GT(help.size(), usage.size());
  EXPECT_TRUE(std::equal(usage.begin(), usage.end(), help.begin()));
  EXPECT_EQ("Altre forme:", help[usage.size()]);
  // Each option has to appear somewhere in the help text; the line and its wording are left free.
  for (const char* option :
       {"--check", "--jobs=N", "--no-verify", "--follow-links", "--help", "--version", "-i- -o-", "-- NOME"}) {
    EXPECT_TRUE(std::any_of(help.begin(), help.end(), [&](const std::string& l) { return l.find(option) != std::string::npos; }))
        << option;
  }
  for (const std::string& line : help) EXPECT_LT(line.size(), 80u) << line;
}

TEST(UsageText, VersionLineNamesTheBuild) {
  const std::string line = VersionLine();
  // A find result of 0 means that the line begins with this text. The build mark itself varies, so
  // the last check just requires that something stands between the brackets.
  EXPECT_EQ(0u, line.find("quorlin 1.0 (build "));
  EXPECT_EQ(')', line.back());
  EXPECT_GT(line.size(), std::string("quorlin 1.0 (build )").size());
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

namespace quorlin {
namespace {

// --lines and --cursor for one source, --lsp alone with the choices.
TEST(ParseCommandLine, LinesCursorsAndTheServer) {
  using Lines = std::vector<std::pair<int64_t, int64_t>>;
  // A range is first:last with both ends included and lines counted from 1: 12:12 is one line,
  // while 0:2 and 5:4 are refused. Cursors count from 0. Both options may be repeated and keep
  // their order. They need a single source given by -i, so "src" with --lines fails. --lsp goes
  // with choices but not with a path, a stream or --check.
  const struct {
    std::vector<std::string> Params;
    bool Ok;
    Lines Ranges;
    std::vector<int64_t> Cursors;
  } cases[] = {
      {{"-i-", "-o-", "--lines=3:9", "--lines=12:12", "--cursor=0", "--cursor=4711"}, true, {{3, 9}, {12, 12}}, {0, 4711}},
      {{"-ia.pas", "-ob.pas", "--lines=1:2"}, true, {{1, 2}}, {}},
      {{"-i-", "-o-", "--lines=0:2"}, false, {}, {}},
      {{"-i-", "-o-", "--lines=5:4"}, false, {}, {}},
      {{"-i-", "-o-", "--lines=5"}, false, {}, {}},
      {{"-i-", "-o-", "--lines=a:b"}, false, {}, {}},
      {{"-i-", "-o-", "--cursor=-1"}, false, {}, {}},
      {{"-i-", "-o-", "--cursor="}, false, {}, {}},
      {{"src", "--lines=1:2"}, false, {{1, 2}}, {}},
      {{"--lsp", "-k2", "--no-config"}, true, {}, {}},
      {{"--lsp", "x.pas"}, false, {}, {}},
      {{"--lsp", "-i-"}, false, {}, {}},
      {{"--lsp", "--check"}, false, {}, {}},
  };
  for (const auto& c : cases) {
    FormatSettings s = DefaultSettings();
    BatchRequest r;
    std::string what;
    for (const std::string& p : c.Params) what += p + " ";
    EXPECT_EQ(ParseCommandLine(c.Params, s, r), c.Ok) << what;
    // A refused row must give a reason in Refusal. Its Ranges and Cursors are not compared, since
    // the loop moves on.
    if (!c.Ok) {
      EXPECT_FALSE(r.Refusal.empty()) << what;
      continue;
    }
    EXPECT_EQ(r.Lines, c.Ranges) << what;
    EXPECT_EQ(r.Cursors, c.Cursors) << what;
    // Holds for "-ia.pas", "-ob.pas", "--lines=1:2" too: without --lines that pair is a classic
    // run, and the range alone turns it into a repository form with the defaults that go with it.
    EXPECT_FALSE(r.Classic()) << what;
    EXPECT_TRUE(s.RepositoryForm) << what;
  }
}

}  // namespace
}  // namespace quorlin
