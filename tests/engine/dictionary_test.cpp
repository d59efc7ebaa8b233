// Dictionary loading and the binary-search lookup.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

struct LookUpCase {
  std::string word;
  bool found;
  std::string after;  // the word after the lookup
};

void ExpectLookUps(TestFormatter& f, const std::vector<LookUpCase>& cases, const std::string& table) {
  for (const auto& c : cases) {
    std::string w = c.word;
    EXPECT_EQ(f.LookUpWord(w), c.found) << table << ": '" << c.word << "'";
    EXPECT_EQ(w, c.after) << table << ": '" << c.word << "'";
  }
}

TEST(Dictionary, LookUpIgnoresCaseAndGivesTheDictionarySpelling) {
  TempDir dir;
  TestFormatter f;
  LoadWords(f, dir, {"And", "Array", "Begin"});
  EXPECT_EQ(f.KeywordCount, 3);
  ExpectLookUps(f,
                {
                    {"BEGIN", true, "Begin"},
                    {"begin", true, "Begin"},
                    {"bEgIn", true, "Begin"},
                    {"Beg", false, "Beg"},
                    {"Begins", false, "Begins"},
                    {"and", true, "And"},
                    {"ARRAY", true, "Array"},
                    {"A", false, "A"},
                    {"", false, ""},
                    {"Zebra", false, "Zebra"},
                },
                "And/Array/Begin");
}

TEST(Dictionary, OrderIsByUnsignedUpperCasedBytesShorterFirst) {
  TempDir dir;
  TestFormatter f;
  // "_" (5Fh) sorts after the letters once they are upper-cased; bytes from
  // 128 up sort after everything else.
  LoadWords(f, dir, {"Beg", "Begin", "Beginner", "Zulu", "_x", "\x82t", "\xE9t\xE9"});
  ExpectLookUps(f,
                {
                    {"BEG", true, "Beg"},
                    {"BEGIN", true, "Begin"},
                    {"beginner", true, "Beginner"},
                    {"_X", true, "_x"},
                    {"\x82T", true, "\x82t"},
                    {"\xE9T\xE9", true, "\xE9t\xE9"},
                    {"\x82", false, "\x82"},
                },
                "prefixes and high bytes");
}

TEST(Dictionary, KeepsTheFirst25CharactersOfALine) {
  TempDir dir;
  TestFormatter f;
  const std::string line30 = "Abcdefghijklmnopqrstuvwxyz1234";
  LoadWords(f, dir, {line30});
  ASSERT_EQ(f.KeywordCount, 1);
  EXPECT_EQ(f.KeywordTable->Entry(1), line30.substr(0, 25));
  ExpectLookUps(f,
                {
                    {line30.substr(0, 25), true, line30.substr(0, 25)},
                    {"ABCDEFGHIJKLMNOPQRSTUVWXY", true, line30.substr(0, 25)},
                    {line30, false, line30},
                    {line30.substr(0, 26), false, line30.substr(0, 26)},
                    {line30.substr(0, 24), false, line30.substr(0, 24)},
                },
                "30-character line");
}

struct LoadCase {
  std::string bytes;
  std::vector<std::string> entries;
};

TEST(Dictionary, OneEntryPerLine) {
  const std::vector<LoadCase> cases = {
      {"", {}},
      {"And\r\nBegin\r\n", {"And", "Begin"}},
      {"And\r\nBegin", {"And", "Begin"}},
      {"And\nBegin\n", {"And", "Begin"}},
      {"And\r\nBegin\r\n\r\n", {"And", "Begin", ""}},  // a trailing empty line is an empty entry
      {" And \r\n", {" And "}},                          // no trimming
      {"A\r\n\r\nB\r\n", {"A", "", "B"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    TestFormatter f;
    WriteFile(dir / "d.wrd", c.bytes);
    f.DictionaryName = (dir / "d.wrd").string();
    ASSERT_TRUE(f.LoadDictionary()) << Visible(c.bytes);
    ASSERT_EQ(f.KeywordCount, static_cast<int>(c.entries.size())) << Visible(c.bytes);
    for (size_t i = 0; i < c.entries.size(); ++i)
      EXPECT_EQ(f.KeywordTable->Entry(static_cast<int>(i + 1)), c.entries[i]) << Visible(c.bytes);
  }
}

TEST(Dictionary, UnsortedTableMissesWithoutFailing) {
  TempDir dir;
  TestFormatter f;
  LoadWords(f, dir, {"Zeta", "Alpha", "Mid"});
  // The search probes Alpha, then Mid, and stops: Zeta is never reached.
  ExpectLookUps(f, {{"ZETA", false, "ZETA"}, {"mid", true, "Mid"}, {"alpha", true, "Alpha"}}, "unsorted");
}

TEST(Dictionary, EmptyTableFindsNothing) {
  TempDir dir;
  TestFormatter f;
  EXPECT_EQ(f.KeywordCount, 0);
  ExpectLookUps(f, {{"BEGIN", false, "BEGIN"}, {"", false, ""}}, "never loaded");
  WriteFile(dir / "empty.wrd", "");
  f.DictionaryName = (dir / "empty.wrd").string();
  ASSERT_TRUE(f.LoadDictionary());
  EXPECT_EQ(f.KeywordCount, 0);
  ExpectLookUps(f, {{"BEGIN", false, "BEGIN"}}, "empty file");
}

TEST(Dictionary, ReloadingReplacesWhatALookupSaw) {
  TempDir dir;
  TestFormatter f;
  LoadWords(f, dir, {"Begin", "End"}, "one.wrd");
  std::string w = "begin";
  ASSERT_TRUE(f.LookUpWord(w));
  // Same count, other words: the earlier answer must not be reused.
  LoadWords(f, dir, {"Case", "Else"}, "two.wrd");
  ExpectLookUps(f, {{"begin", false, "begin"}, {"else", true, "Else"}}, "reloaded");
}

TEST(Dictionary, MissingFileLeavesTheTable) {
  TempDir dir;
  TestFormatter f;
  LoadWords(f, dir, {"Begin"});
  f.DictionaryName = (dir / "missing.wrd").string();
  EXPECT_FALSE(f.LoadDictionary());
  EXPECT_EQ(f.KeywordCount, 1);
  ExpectLookUps(f, {{"BEGIN", true, "Begin"}}, "after a failed load");
}

TEST(Dictionary, LinesBeyondTheTableAreIgnored) {
  TempDir dir;
  std::vector<std::string> lines;
  for (int i = 0; i < 2600; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "W%05d", i);
    lines.push_back(buf);
  }
  TestFormatter f;
  LoadWords(f, dir, lines);
  EXPECT_EQ(f.KeywordCount, 2520);
  ExpectLookUps(f, {{"w00000", true, "W00000"}, {"w02519", true, "W02519"}, {"w02520", false, "w02520"}}, "2600 lines");
}

// A file of endless empty lines: more lines than an int counts, if read on.
class EndlessLines : public BufferedFile {
 protected:
  size_t ReadBlock(uint8_t* dst, size_t n) override {
    std::memset(dst, '\n', n);
    return n;
  }
};

TEST(Dictionary, ReadingStopsAtTheLastLineTheTableHolds) {
  HangGuard guard(10);
  EndlessLines file;
  file.SetStreamLimit(INT64_MAX);
  ASSERT_TRUE(file.Open("/dev/zero", ReadMode));
  auto table = std::make_unique<WordTable>();
  EXPECT_EQ(ReadWordTable(file, *table), WordTable::MaxEntries);
  EXPECT_EQ(file.BytesRead, WordTable::MaxEntries);  // not one line more
}

TEST(Dictionary, DevicesAndFifosLoadWithoutWaiting) {
  TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  HangGuard guard(5);
  struct {
    std::string name;
    int16_t count;
  } cases[] = {
      {fifo, 0},         // no writer: an empty dictionary
      {"/dev/null", 0},
      {"/dev/zero", 1},  // one line without end, cut at the stream limit
  };
  for (const auto& c : cases) {
    TestFormatter f;
    f.DictionaryName = c.name;
    EXPECT_TRUE(f.LoadDictionary()) << c.name;
    EXPECT_EQ(f.KeywordCount, c.count) << c.name;
  }
}

// A descendant's LoadDictionary serves both dictionaries.
class CountingLoads : public TestFormatter {
 public:
  bool LoadDictionary() override {
    Names.push_back(DictionaryName);
    return Formatter::LoadDictionary();
  }
  std::vector<std::string> Names;
};

TEST(Dictionary, AssemblerDictionaryLoadsThroughTheVirtualLoader) {
  TempDir dir;
  WriteDictionary(dir / "pas.wrd", {"Begin", "End"});
  WriteDictionary(dir / "asm.wrd", {"INT", "MOV", "POP"});
  CountingLoads f;
  f.DictionaryName = (dir / "pas.wrd").string();
  f.AsmDictionaryName = (dir / "asm.wrd").string();
  WordTable* const pascal = f.KeywordTable;
  WordTable* const assembler = f.AsmKeywordTable;
  ASSERT_TRUE(f.LoadDictionary());
  ASSERT_TRUE(f.LoadAsmDictionary());
  EXPECT_EQ(f.Names, (std::vector<std::string>{(dir / "pas.wrd").string(), (dir / "asm.wrd").string()}));
  EXPECT_EQ(f.KeywordTable, pascal);
  EXPECT_EQ(f.AsmKeywordTable, assembler);
  EXPECT_EQ(f.DictionaryName, (dir / "pas.wrd").string());
  EXPECT_EQ(f.AsmDictionaryName, (dir / "asm.wrd").string());
  EXPECT_EQ(f.KeywordCount, 2);
  EXPECT_EQ(f.AsmKeywordCount, 3);
  ExpectLookUps(f, {{"mov", false, "mov"}, {"end", true, "End"}}, "Pascal table current");
  std::swap(f.KeywordTable, f.AsmKeywordTable);
  std::swap(f.KeywordCount, f.AsmKeywordCount);
  ExpectLookUps(f, {{"mov", true, "MOV"}, {"end", false, "end"}}, "assembler table current");
  std::swap(f.KeywordTable, f.AsmKeywordTable);
  std::swap(f.KeywordCount, f.AsmKeywordCount);
}

TEST(Dictionary, FailedAssemblerLoadStillPutsTheTablesBack) {
  TempDir dir;
  WriteDictionary(dir / "pas.wrd", {"Begin"});
  TestFormatter f;
  f.DictionaryName = (dir / "pas.wrd").string();
  f.AsmDictionaryName = (dir / "missing.wrd").string();
  WordTable* const pascal = f.KeywordTable;
  ASSERT_TRUE(f.LoadDictionary());
  EXPECT_FALSE(f.LoadAsmDictionary());
  EXPECT_EQ(f.KeywordTable, pascal);
  EXPECT_EQ(f.KeywordCount, 1);
  EXPECT_EQ(f.AsmKeywordCount, 0);
  EXPECT_EQ(f.DictionaryName, (dir / "pas.wrd").string());
}

TEST(Dictionary, MissingAssemblerDictionaryEndsTheRunWithError2) {
  TempDir dir;
  WriteDictionary(dir / "TPASCAL7.WRD", {"BEGIN", "END"});
  WriteFile(dir / "in.pas", "BEGIN END.");
  WriteFile(dir / "out.pas", "old");
  CountingLoads f;
  f.DictionaryName = (dir / "TPASCAL7.WRD").string();
  f.AsmDictionaryName = (dir / "BASM.WRD").string();
  f.InputName = (dir / "in.pas").string();
  f.OutputName = (dir / "out.pas").string();
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{2});
  EXPECT_EQ(f.Aborted, 2);
  EXPECT_EQ(f.Names.size(), 2u);
  EXPECT_EQ(f.KeywordCount, 2);  // the Pascal table was loaded first
  EXPECT_EQ(f.Length, 0);
  EXPECT_EQ(ReadFile(dir / "out.pas"), "old");
}

}  // namespace
