// Dictionary loading and the binary-search lookup.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/asm_table_scope.h"
#include "engine/char_classes.h"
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

// An entry holds 25 characters: a longer line is refused, with its number,
// rather than cut; the lines before it stay in the table.
TEST(Dictionary, ALineLongerThanAnEntryIsRefusedWithItsNumber) {
  const std::string w25 = "Abcdefghijklmnopqrstuvwxy", w26 = w25 + "z";
  const struct {
    std::string bytes;
    int longLine;
    std::vector<std::string> entries;
  } cases[] = {
      {w25 + "\r\n", 0, {w25}},
      {w25 + "\n", 0, {w25}},
      {w25, 0, {w25}},
      {"And\r\n" + w25 + "\r\nEnd", 0, {"And", w25, "End"}},
      {w26 + "\r\n", 1, {}},
      {w26, 1, {}},
      {w25 + "\r\r\n", 1, {}},  // one CR is the line end, the other a character
      {"And\r\nBegin\r\n" + w26 + "\r\nEnd\r\n", 3, {"And", "Begin"}},
      {"And\n" + w25 + "\n" + w26 + "xyz\n", 3, {"And", w25}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    TestFormatter f;
    WriteFile(dir / "d.wrd", c.bytes);
    EXPECT_EQ(f.LoadDictionary((dir / "d.wrd").string()), c.longLine == 0) << Visible(c.bytes);
    EXPECT_EQ(f.DictionaryLongLine, c.longLine) << Visible(c.bytes);
    ASSERT_EQ(f.KeywordCount, static_cast<int>(c.entries.size())) << Visible(c.bytes);
    for (size_t i = 0; i < c.entries.size(); ++i)
      EXPECT_EQ(f.KeywordTable->Entry(static_cast<int>(i + 1)), c.entries[i]) << Visible(c.bytes);
  }
}

// A line of gigabytes is refused after its first bytes: the load must not
// hold it (as it once did, until the memory ran out), nor read it through.
[[noreturn]] void LoadHugeLineInChild(const std::string& name) {
  ::alarm(5);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 512u << 20;
  ::setrlimit(RLIMIT_AS, &limit);
  TestFormatter f;
  std::_Exit(!f.LoadDictionary(name) && f.DictionaryLongLine == 2 ? 0 : 1);
}

TEST(DictionaryDeathTest, AHugeLineIsRefusedWithoutReadingItIntoMemory) {
  TempDir dir;
  const fs::path name = dir / "huge.wrd";
  WriteFile(name, "Begin\r\n");
  fs::resize_file(name, 3ull << 30);  // sparse: three gigabytes of NUL bytes, no line end
  EXPECT_EXIT(LoadHugeLineInChild(name.string()), ::testing::ExitedWithCode(0), "");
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
    ASSERT_TRUE(f.LoadDictionary((dir / "d.wrd").string())) << Visible(c.bytes);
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

// The index answers every word as the binary search does, also where the
// search misses a word the table holds (unsorted) or has two entries to
// choose from (one form spelled twice), and for a count it does not describe.
TEST(Dictionary, IndexAnswersAsTheBinarySearch) {
  const std::vector<std::vector<std::string>> tables = {
      {"And", "Array", "Begin", "Case", "Const", "Do"},
      {"Zeta", "Alpha", "Mid", "Beta", "Omega", "Gamma", "Delta"},
      {"Begin", "BEGIN", "begin", "End", "end", "Zulu", "zulu", "And", "Begin"},
      {"", "X", "", "x", "\xE9t\xE9", "_x", "Abcdefghijklmnopqrstuvwxy", "\x82t"},
      {"Mid", "Mid", "Mid", "Alpha", "Mid"},
  };
  TempDir dir;
  for (size_t t = 0; t < tables.size(); ++t) {
    TestFormatter f;
    LoadWords(f, dir, tables[t]);
    std::vector<std::string> probes = {"", "A", "Z", "mi", "midd", "begi", "BEGINS", "\xE9T\xE9", "_X"};
    for (const std::string& e : tables[t]) {
      probes.push_back(e);
      probes.push_back(UpperCaseAscii(e));
      probes.push_back(LowerCaseAscii(e));
      probes.push_back(e + "s");
    }
    for (int count : {static_cast<int>(f.KeywordCount), static_cast<int>(f.KeywordCount) - 1, 2}) {
      f.KeywordCount = static_cast<int16_t>(count);
      for (const std::string& w : probes) {
        const std::string upper = UpperCaseAscii(w);
        const int search = w.size() > 25 ? 0 : f.KeywordTable->Search(upper, count);
        EXPECT_EQ(f.FindWord(w), search) << "table " << t << ", count " << count << ", '" << w << "'";
        EXPECT_EQ(f.FindUpperWord(upper), search) << "table " << t << ", count " << count << ", '" << w << "'";
      }
    }
  }
}

// The scanner hashes its words from their conversion to upper case; the
// index was built with the hash of plain strings: both must agree for every
// length, whatever lies in the buffer after the word.
TEST(Dictionary, WordHashIsTheSameFromTheConversion) {
  for (size_t n = 0; n <= 30; ++n) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += static_cast<char>("aZ_9\xE9q"[i % 6]);
    WordText source(std::string(40, 'x'));
    source.assign(w);
    WordText upper;
    uint64_t first, last;
    ConvertEights<UpperEight>(upper.Resize(n), source.data(), n, first, last);
    EXPECT_EQ(upper, UpperCaseAscii(w)) << n;
    EXPECT_EQ(MixWordHash(first, last, n), WordHash(UpperCaseAscii(w))) << n;
  }
}

// Words of up to sixteen bytes are converted all at once: the same bytes
// and groups as eight at a time, for every byte value in every place.
TEST(Dictionary, SixteenAtOnceConvertsAsEightAtATime) {
  for (size_t n = 0; n <= 16; ++n) {
    for (int start = 0; start < 256; start += 7) {
      char source[32];
      for (int i = 0; i < 32; ++i) source[i] = static_cast<char>(start + 37 * i);
      char eights[32] = {}, sixteen[32] = {};
      uint64_t first8, last8, first16, last16;
      ConvertEights<UpperEight>(eights, source, n, first8, last8);
      ConvertSixteen<true>(sixteen, source, n, first16, last16);
      EXPECT_EQ(std::string(sixteen, n), std::string(eights, n)) << n << " " << start;
      EXPECT_EQ(first16, first8) << n << " " << start;
      EXPECT_EQ(last16, last8) << n << " " << start;
      ConvertEights<LowerEight>(eights, source, n, first8, last8);
      ConvertSixteen<false>(sixteen, source, n, first16, last16);
      EXPECT_EQ(std::string(sixteen, n), std::string(eights, n)) << n << " " << start;
    }
  }
}

// The lookup gives the scan a word's keyword class when the index holds
// every keyword; the layout is the same as with tables that do not, also
// where the binary search misses an entry (unsorted) or the table holds
// every keyword but one.
TEST(Dictionary, KeywordClassFromTheIndexIsTheClassOfTheWord) {
  std::vector<std::string> keywords = {
      "BEGIN", "IF", "ELSE", "FOR", "REPEAT", "WHILE", "CASE", "WITH", "PROCEDURE", "FUNCTION", "CONSTRUCTOR",
      "DESTRUCTOR", "RECORD", "OBJECT", "PRIVATE", "PUBLIC", "VAR", "TYPE", "CONST", "USES", "PROGRAM", "UNIT",
      "LIBRARY", "LABEL", "VIRTUAL", "FAR", "NEAR", "ASSEMBLER", "INTERRUPT", "FORWARD", "EXTERNAL", "INTERFACE",
      "IMPLEMENTATION", "ASM", "END", "THEN", "DO", "OF", "UNTIL"};
  ASSERT_EQ(keywords.size(), 39u);
  keywords.push_back("Begin");  // a form held twice counts once
  std::vector<std::string> unsorted(keywords.rbegin(), keywords.rend());
  unsorted.push_back("Xyz");
  std::vector<std::string> allButOne = unsorted;
  allButOne.erase(std::find(allButOne.begin(), allButOne.end(), "THEN"));
  const std::string source =
      "program p; uses crt; type t = object(x) private a: integer; procedure m; virtual; end;\n"
      "var i: integer; begin if i = 1 then i := 2 else repeat i := i + 1 until i > 9;\n"
      "case i of 1: for i := 1 to 2 do with r do begin end; end; while xyz do thenx; end.";
  const FormatCase c{"keyword classes", source, ""};
  const std::string plain = FormatCaseText(c, source, nullptr);
  TempDir dir;
  for (const auto* table : {&unsorted, &allButOne}) {
    TestFormatter loader;
    LoadWords(loader, dir, *table);
    const WordTables tables = loader.ShareWordTables();
    EXPECT_EQ(Visible(FormatCaseText(c, source, &tables)), Visible(plain)) << table->size() << " entries";
  }
}

// The same for the dialects' table, which tells their words' classes too:
// one that holds them all, one that lacks TRY (its index must still tell
// TRY's class), and one of the dialect's words alone.
TEST(Dictionary, DialectClassFromTheIndexIsTheClassOfTheWord) {
  const std::vector<std::string> pascal = {
      "BEGIN", "IF", "ELSE", "FOR", "REPEAT", "WHILE", "CASE", "WITH", "PROCEDURE", "FUNCTION", "CONSTRUCTOR",
      "DESTRUCTOR", "RECORD", "OBJECT", "PRIVATE", "PUBLIC", "VAR", "TYPE", "CONST", "USES", "PROGRAM", "UNIT",
      "LIBRARY", "LABEL", "VIRTUAL", "FAR", "NEAR", "ASSEMBLER", "INTERRUPT", "FORWARD", "EXTERNAL", "INTERFACE",
      "IMPLEMENTATION", "ASM", "END", "THEN", "DO", "OF", "UNTIL"};
  const std::vector<std::string> dialect = {
      "ON", "TRY", "CDECL", "CLASS", "FINAL", "DISPID", "INLINE", "EXCEPT", "PASCAL", "STATIC", "STRICT",
      "WINAPI", "EXPORTS", "FINALLY", "MESSAGE", "DYNAMIC", "GENERIC", "PACKAGE", "STDCALL", "VARARGS",
      "ABSTRACT", "CONTAINS", "OPERATOR", "OVERLOAD", "OVERRIDE", "PLATFORM", "PROPERTY", "REGISTER", "REQUIRES",
      "SAFECALL", "AUTOMATED", "PROTECTED", "PUBLISHED", "THREADVAR", "DEPRECATED", "REINTRODUCE", "EXPERIMENTAL",
      "FINALIZATION", "NOSTACKFRAME", "DISPINTERFACE", "UNIMPLEMENTED", "INITIALIZATION", "RESOURCESTRING"};
  ASSERT_EQ(static_cast<int>(dialect.size()), DialectKeywordCount);
  const std::vector<std::string> withoutTry = [&] {
    std::vector<std::string> w = dialect;
    w.erase(std::find(w.begin(), w.end(), "TRY"));
    return w;
  }();
  const std::string source =
      "{$mode objfpc}unit u; interface type TFoo = class(TObject) strict private FA: Integer;\n"
      "public generic procedure Add<T>(x: T); property A: Integer read FA; procedure Run; override; end;\n"
      "threadvar t: Integer; implementation procedure TFoo.Run; begin try x := 1; except on E: Exception do\n"
      "raise; end; try y := 2; finally z := 3; end; end; initialization tryx := 1; end.";
  FormatCase c{"dialect classes", source, ""};
  c.Dialect = DialectObjFpc;
  const std::string plain = FormatCaseText(c, source, nullptr);
  TempDir dir;
  const std::vector<std::string> none;
  for (const auto* words : {&dialect, &withoutTry, &none}) {
    TestFormatter loader;
    LoadWords(loader, dir, words == &none ? none : pascal);
    WriteDictionary(dir / "objpas.wrd", *words);
    loader.ObjPasDictionaryName = (dir / "objpas.wrd").string();
    ASSERT_TRUE(loader.LoadObjPasDictionary());
    const WordTables tables = loader.ShareWordTables();
    EXPECT_EQ(Visible(FormatCaseText(c, source, &tables)), Visible(plain)) << words->size() << " dialect words";
  }
  // The classes are the dialect's own: the same source in tp is laid out otherwise.
  c.Dialect = DialectTp;
  EXPECT_NE(Visible(FormatCaseText(c, source, nullptr)), Visible(plain));
}

TEST(Dictionary, EmptyTableFindsNothing) {
  TempDir dir;
  TestFormatter f;
  EXPECT_EQ(f.KeywordCount, 0);
  ExpectLookUps(f, {{"BEGIN", false, "BEGIN"}, {"", false, ""}}, "never loaded");
  WriteFile(dir / "empty.wrd", "");
  ASSERT_TRUE(f.LoadDictionary((dir / "empty.wrd").string()));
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
  EXPECT_FALSE(f.LoadDictionary((dir / "missing.wrd").string()));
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
  int longLine = -1;
  EXPECT_EQ(ReadWordTable(file, *table, longLine), WordTable::MaxEntries);
  EXPECT_EQ(longLine, 0);
  EXPECT_EQ(file.BytesRead, WordTable::MaxEntries);  // not one line more
}

TEST(Dictionary, DevicesAndFifosLoadWithoutWaiting) {
  TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  HangGuard guard(5);
  struct {
    std::string name;
    int longLine;
  } cases[] = {
      {fifo, 0},         // no writer: an empty dictionary
      {"/dev/null", 0},
      {"/dev/zero", 1},  // one line without end, too long for an entry
  };
  for (const auto& c : cases) {
    TestFormatter f;
    f.DictionaryName = c.name;
    EXPECT_EQ(f.LoadDictionary(f.DictionaryName), c.longLine == 0) << c.name;
    EXPECT_EQ(f.DictionaryLongLine, c.longLine) << c.name;
    EXPECT_EQ(f.KeywordCount, 0) << c.name;
  }
}

// A descendant's LoadDictionary serves both dictionaries.
class CountingLoads : public TestFormatter {
 public:
  bool LoadDictionary(const std::string& name) override {
    Names.push_back(name);
    return Formatter::LoadDictionary(name);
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
  ASSERT_TRUE(f.LoadDictionary(f.DictionaryName));
  ASSERT_TRUE(f.LoadAsmDictionary());
  EXPECT_EQ(f.Names, (std::vector<std::string>{(dir / "pas.wrd").string(), (dir / "asm.wrd").string()}));
  EXPECT_EQ(f.KeywordTable, pascal);
  EXPECT_EQ(f.AsmKeywordTable, assembler);
  EXPECT_EQ(f.DictionaryName, (dir / "pas.wrd").string());
  EXPECT_EQ(f.AsmDictionaryName, (dir / "asm.wrd").string());
  EXPECT_EQ(f.KeywordCount, 2);
  EXPECT_EQ(f.AsmKeywordCount, 3);
  ExpectLookUps(f, {{"mov", false, "mov"}, {"end", true, "End"}}, "Pascal table current");
  {
    AsmTableScope scope(f);
    ExpectLookUps(f, {{"mov", true, "MOV"}, {"end", false, "end"}}, "assembler table current");
  }
  ExpectLookUps(f, {{"mov", false, "mov"}, {"end", true, "End"}}, "Pascal table current again");
}

// A loader that fails hard (no memory for a line) leaves the Pascal table current.
class ThrowingLoad : public TestFormatter {
 public:
  bool LoadDictionary(const std::string&) override { throw std::bad_alloc(); }
};

TEST(Dictionary, AssemblerTableIsPutBackWhenTheLoadThrows) {
  ThrowingLoad f;
  WordTable* const pascal = f.KeywordTable;
  f.KeywordCount = 7;
  EXPECT_THROW(f.LoadAsmDictionary(), std::bad_alloc);
  EXPECT_EQ(f.KeywordTable, pascal);
  EXPECT_EQ(f.KeywordCount, 7);
  EXPECT_EQ(f.AsmKeywordCount, 0);
}

TEST(Dictionary, FailedAssemblerLoadStillPutsTheTablesBack) {
  TempDir dir;
  WriteDictionary(dir / "pas.wrd", {"Begin"});
  TestFormatter f;
  f.DictionaryName = (dir / "pas.wrd").string();
  f.AsmDictionaryName = (dir / "missing.wrd").string();
  WordTable* const pascal = f.KeywordTable;
  ASSERT_TRUE(f.LoadDictionary(f.DictionaryName));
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
