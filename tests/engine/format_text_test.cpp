// The memory entry: the same output, errors and progress as a run on files,
// word tables loaded once and shared by engines on several threads, and the
// table cases of VerifyFormat.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// Runs the formatter on whole sources and compares results between ways of driving it. The tests
// set an engine up through UseShippedDictionaries, which names the two dictionary files, and
// Apply, which sets the four layout options. Text then goes either through Run, from file to file,
// or through LoadWordTables and FormatText in memory. Tables loaded by one engine can also pass
// through ShareWordTables to others, which take them with UseWordTables instead of loading.
const std::string DataDir = QUORLIN_SOURCE_DIR "/data/";

void UseShippedDictionaries(Formatter& f) {
  f.DictionaryName = DataDir + "TPASCAL7.WRD";
  f.AsmDictionaryName = DataDir + "BASM.WRD";
}

struct Choices {
  uint8_t keyword, identifier, indent, divider;
};

void Apply(const Choices& c, Formatter& f) {
  f.KeywordCase = c.keyword;
  f.IdentifierCase = c.identifier;
  f.IndentSpaces = c.indent;
  f.ProcedureDivider = c.divider;
}

// Positional values in the order keyword, identifier, indent, divider. Together the rows cover
// case settings 0 to 3 for both word kinds, both divider values and indentations 0, 1, 2 and 5.
const std::vector<Choices> SomeChoices = {{0, 0, 2, 1}, {1, 2, 0, 0}, {2, 1, 5, 1}, {3, 3, 1, 0}};

std::vector<std::string> Sources() {
  std::vector<std::string> sources = {
      ReadFile(QUORLIN_SOURCE_DIR "/examples/demo.pas"),
      ReadFile(QUORLIN_SOURCE_DIR "/tests/golden/asm_example.pas"),
      ReadFile(QUORLIN_SOURCE_DIR "/tests/golden/unit_example.pas"),
      ReadFile(QUORLIN_SOURCE_DIR "/tests/golden/variant_record.pas"),
      "",
  };
  // ReadFile gives an empty string for a file it can't open, so emptiness reveals a missing one.
  // The bound stops one short to spare the last entry, which is empty on purpose.
  for (size_t i = 0; i + 1 < sources.size(); ++i) EXPECT_FALSE(sources[i].empty()) << "source file " << i << " is missing";
  return sources;
}

TEST(FormatText, GivesWhatARunOnFilesWrites) {
  TempDir dir;
  const std::string in = (dir / "in.pas").string(), out = (dir / "out.pas").string();
  // Numbers the pairs from 1 for failure messages: with four choices per source, 7 means the
  // second source with the third choices.
  int n = 0;
  for (const std::string& source : Sources()) {
    for (const Choices& c : SomeChoices) {
      ++n;
      WriteFile(in, source);
      TestFormatter onFiles;
      UseShippedDictionaries(onFiles);
      Apply(c, onFiles);
      onFiles.InputName = in;
      onFiles.OutputName = out;
      onFiles.Run();

      TestFormatter inMemory;
      UseShippedDictionaries(inMemory);
      Apply(c, inMemory);
      ASSERT_EQ(inMemory.LoadWordTables(), 0);
      // The text already present must survive, which shows that FormatText appends to its output.
      std::string text = "kept ";
      EXPECT_EQ(inMemory.FormatText(source, text), 0) << n;
      EXPECT_EQ(Visible(text), Visible("kept " + ReadFile(out))) << "source and choices " << n;
      EXPECT_EQ(inMemory.Errors, onFiles.Errors) << n;
      EXPECT_EQ(inMemory.Progress, onFiles.Progress) << n;
      // Equal counts would also pass if both engines reported nothing, so a source with text must
      // produce at least one report.
      if (!source.empty()) {
        EXPECT_GT(inMemory.Progress, 0) << n;
      }
    }
  }
}

TEST(FormatText, ASourceOverTheLimitIsErrorOneHundredAndOne) {
  TestFormatter f;
  std::string text = "kept";
  // One byte over 512 KB. The refusal comes before anything is read or written, hence ReadPos at 0
  // and the text unchanged.
  EXPECT_EQ(f.FormatText(std::string(524288 + 1, ' '), text), ErrorSourceTooLarge);
  EXPECT_EQ(f.Errors, std::vector<int>{ErrorSourceTooLarge});
  EXPECT_EQ(f.ReadPos, 0);
  EXPECT_EQ(text, "kept");
}

TEST(FormatText, WordTablesLoadedOnceServeEnginesOnSeveralThreads) {
  const std::vector<std::string> sources = Sources();
  // What each engine gives with tables of its own.
  std::vector<std::string> expected;
  for (size_t i = 0; i < 16; ++i) {
    TestFormatter f;
    UseShippedDictionaries(f);
    Apply(SomeChoices[i % SomeChoices.size()], f);
    ASSERT_EQ(f.LoadWordTables(), 0);
    expected.emplace_back();
    f.FormatText(sources[i % sources.size()], expected.back());
  }

  WordTables tables;
  {
    TestFormatter loader;
    UseShippedDictionaries(loader);
    ASSERT_EQ(loader.LoadWordTables(), 0);
    tables = loader.ShareWordTables();
  }  // the tables outlive the engine that loaded them
  EXPECT_GT(tables.PascalCount, 0);
  EXPECT_GT(tables.AssemblerCount, 0);

  std::vector<int> wrong(expected.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < expected.size(); ++i)
    threads.emplace_back([&, i] {
      for (int repeat = 0; repeat < 5; ++repeat) {
        Formatter f;
        f.UseWordTables(tables);
        Apply(SomeChoices[i % SomeChoices.size()], f);
        std::string text;
        f.FormatText(sources[i % sources.size()], text);
        if (text != expected[i]) ++wrong[i];
      }
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < wrong.size(); ++i) EXPECT_EQ(wrong[i], 0) << "engine " << i;

  // An engine on shared tables loads none: they are never written.
  TestFormatter sharer;
  sharer.UseWordTables(tables);
  UseShippedDictionaries(sharer);
  EXPECT_FALSE(sharer.LoadDictionary(sharer.DictionaryName));
  EXPECT_EQ(sharer.LoadWordTables(), ErrorPascalDictionary);
  EXPECT_EQ(sharer.KeywordCount, tables.PascalCount);
}

// A byte-order mark goes out first, as it was, and the rest is laid out as
// if the source began after it: every golden input (every rule) gives its
// own output behind the mark, with comments dropped and kept, through the
// detour too, and each word's place moves by the mark alone.
TEST(FormatText, ASourceMarkGoesFirstAndTheRestAsWithoutIt) {
  const std::string mark = "\xEF\xBB\xBF";
  TestFormatter loader;
  UseShippedDictionaries(loader);
  ASSERT_EQ(loader.LoadWordTables(), 0);
  const WordTables tables = loader.ShareWordTables();
  const auto format = [&](const std::string& source, uint8_t keep, bool detour, std::vector<WordPlace>* places) {
    TestFormatter f;
    f.UseWordTables(tables);
    f.KeepComments = keep;
    if (detour) f.Out.ForceDetour();
    f.WordPlaces = places;
    std::string out;
    EXPECT_EQ(f.FormatText(source, out), 0);
    return out;
  };
  std::vector<std::string> sources = {"", "x", "{ only a comment }", "\r\nbegin end."};
  for (const auto& e : fs::directory_iterator(QUORLIN_SOURCE_DIR "/tests/golden"))
    if (e.path().extension() == ".pas") sources.push_back(ReadFile(e.path()));
  for (const std::string& source : sources) {
    if (source.starts_with(mark)) continue;  // a second mark is a word
    for (const uint8_t keep : {0, 1}) {
      SCOPED_TRACE(Visible(source.substr(0, 60)) + (keep ? " (comments kept)" : ""));
      std::vector<WordPlace> plain, marked;
      const std::string without = format(source, keep, false, &plain);
      const std::string with = format(mark + source, keep, false, &marked);
      ASSERT_EQ(Visible(with), Visible(mark + without));
      EXPECT_EQ(Visible(format(mark + source, keep, true, nullptr)), Visible(with)) << "the detour";
      ASSERT_EQ(marked.size(), plain.size());
      for (size_t i = 0; i < plain.size(); ++i) {
        const auto shift = static_cast<int32_t>(mark.size());
        const WordPlace moved{plain[i].SourceFrom + shift, plain[i].SourceTo + shift, plain[i].Output + shift};
        EXPECT_EQ(marked[i], moved) << "word " << i;
      }
      // Formatted again, the mark stays one and in front.
      if (format(without, keep, false, nullptr) == without) {
        EXPECT_EQ(Visible(format(with, keep, false, nullptr)), Visible(with));
      }
    }
  }
}

TEST(VerifyFormat, CasesAndTheirSecondRun) {
  const std::vector<FormatCase> cases = {
      {"empty source", "", ""},
      {"one statement", "a;", " a;\r\n"},
      {"a block", "begin if a then b:=1 end.", "\r\nbegin\r\n  if a then\r\n    b := 1\r\nend."},
      {"upper-case keywords from the table", "begin end.", "\r\nBEGIN\r\nEND.", 1},
      {"indentation 4", "begin a end.", "\r\nbegin\r\n    a\r\nend.", 3, 3, 4},
      // The output ends with the line end after the record's "end;": run
      // again, the layout goes on after it with the section's indentation.
      {"variant part",
       "type t = record a: byte; case b: byte of 0: (c: char) end;",
       "\r\ntype\r\n  t = \r\n    record\r\n      a : byte;\r\n      case b : byte of\r\n        0 : ( c : char )"
       "\r\n\r\n    end;\r\n",
       3, 3, 2, 1, false},
      // The repository forms: the source's line ends, every one the scan
      // adds in a word included, and no blank before any.
      {"repository, LF", "type t = object(a) x: byte; end;\nbegin end.\n",
       "type\n  t =\n    object\n      ( a )\n      x : byte;\n    end;\n\nbegin\nend.\n", 3, 3, 2, 1, true, 0, true},
      {"repository, a ')' after the object's line end", "type t = object(a)) x: byte; end;",
       "type\n  t =\n    object\n      ( a )\n      )\n x : byte;\n    end;", 3, 3, 2, 1, false, 0, true},
      {"LF in the classic layout, two line ends in one word", "type t = object(a)) x: byte; end;",
       "\ntype\n  t = \n    object\n      ( a ) \n) \n x : byte;\n    end;\n", 3, 3, 2, 1, false, 0, false, LineEndStyle::Lf},
      {"repository, CR LF", "begin\r\n  if a then b(1) else c;\r\nend.",
       "begin\r\n  if a then\r\n    b ( 1 )\r\n  else\r\n    c;\r\nend.", 3, 3, 2, 1, true, 0, true},
      {"repository, comments kept", "begin { a  \n b }\n x\nend.\n", "begin { a\n b }\n  x\nend.\n", 3, 3, 2, 1, true, 1,
       true},
  };
  TestFormatter loader;
  UseShippedDictionaries(loader);
  ASSERT_EQ(loader.LoadWordTables(), 0);
  const WordTables tables = loader.ShareWordTables();
  for (const auto& c : cases) VerifyFormat(c, &tables);
}

// The shipped tables with the Object Pascal one, for the dialects' cases.
WordTables DialectTables() {
  TestFormatter loader;
  UseShippedDictionaries(loader);
  loader.ObjPasDictionaryName = DataDir + "OBJPAS.WRD";
  loader.Dialect = DialectObjFpc;
  EXPECT_EQ(loader.LoadWordTables(), 0);
  return loader.ShareWordTables();
}

// Comments in the dialects, kept or dropped: objfpc nests comments of one
// kind, Delphi ends one at its first close, as the compilers read them; kept
// comments go among the dialects' constructs as among the classic ones.
TEST(VerifyFormat, CommentsAndRegionsInTheDialects) {
  const auto dialectCase = [](std::string name, std::string source, std::string expected, uint8_t dialect,
                              uint8_t keep, bool stable = true) {
    FormatCase c{std::move(name), std::move(source), std::move(expected), 3, 3, 2, 1, stable, keep};
    c.Dialect = dialect;
    return c;
  };
  const std::string nested = "begin\n  { a { b } c }\n  x := 1; (* d (* e *) f *) y := 2;\nend.";
  const std::string unclosed = "begin { a { b } x := 1 end.";
  const std::string tricky = "begin (* a (*) x := 1; (* b (*(*) *) y := 2 *) z := 3; { c {} { d } } w := 4 end.";
  const std::string oldCode =
      "unit u;\ninterface\nimplementation\n{ procedure Old;\n  begin { inner } x := 1; end; }\n"
      "procedure New;\nbegin\nend;\nend.";
  const std::string divider = "{============================================================================}";
  const std::vector<FormatCase> cases = {
      dialectCase("nested, dropped", nested, "\r\nbegin\r\n  x := 1;\r\n  y := 2;\r\nend.", DialectObjFpc, 0),
      dialectCase("nested, kept", nested,
                  "\r\nbegin\r\n  { a { b } c }\r\n  x := 1; (* d (* e *) f *)\r\n  y := 2;\r\nend.", DialectObjFpc,
                  1),
      dialectCase("unclosed nested, dropped", unclosed, "\r\nbegin\r\n", DialectObjFpc, 0),
      dialectCase("unclosed nested, kept", unclosed, "\r\nbegin { a { b } x := 1 end.", DialectObjFpc, 1),
      // "(*)" inside closes the level open, as the compiler reads it: "y := 2 *)" is code.
      dialectCase("levels closed by (*)", tricky, "\r\nbegin\r\n  x := 1;\r\n  y := 2 * ) z := 3;\r\n  w := 4\r\nend.",
                  DialectObjFpc, 0),
      dialectCase("levels closed by (*), kept", tricky,
                  "\r\nbegin (* a (*)\r\n  x := 1; (* b (*(*) *)\r\n  y := 2 * ) z := 3; { c {} { d } }\r\n  w := 4\r\n"
                  "end.",
                  DialectObjFpc, 1),
      // A property's or attribute's brackets left open to the end: the last
      // word stays (the classic form's last line takes a blank when run again).
      dialectCase("open property brackets at the end", "type T = class property X[ a : Integer read F",
                  "\r\ntype\r\n  T = class\r\n    property X [ a : Integer read F\r\n  ", DialectObjFpc, 0, false),
      dialectCase("open attribute brackets at the end", "x; [Weak[ a b", " x;\r\n[ Weak [ a b\r\n", DialectObjFpc, 0,
                  false),
      // A directive's own blanks in an AT&T block stay, in either form.
      dialectCase("directives in an AT&T block", "begin asm\n  movl $1, %eax (*$note a  b*) {$note c  d}\nend; end.",
                  "\r\nbegin\r\n  asm\r\n      movl $1, %eax (*$note a  b*) {$note c  d}\r\n  end;\r\nend.", DialectObjFpc, 0),
      // Garbage after HELPER FOR: the pieces of its constant stay one.
      dialectCase("a constant for a helped type", "type X = record helper for'ab''c'#13 end; begin end.",
                  "\r\ntype\r\n  X = record helper for'ab''c'#13\r\n  end;\r\n\r\nbegin\r\nend.", DialectObjFpc, 0),
      dialectCase("a constant after a helped type's dot", "type X = record helper for A.'b''c' end; begin end.",
                  "\r\ntype\r\n  X = record helper for A.'b''c'\r\n  end;\r\n\r\nbegin\r\nend.", DialectObjFpc, 0),
      dialectCase("flat in delphi", unclosed, "\r\nbegin\r\n  x := 1\r\nend.", DialectDelphi, 0),
      dialectCase("a procedure commented out, dropped", oldCode,
                  "unit\r\n  u;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n" + divider +
                      "\r\n\r\nprocedure New;\r\nbegin\r\nend;\r\nend.",
                  DialectObjFpc, 0),
      dialectCase("a procedure commented out, kept", oldCode,
                  "unit\r\n  u;\r\n\r\ninterface\r\n\r\nimplementation\r\n{ procedure Old;\r\n  begin { inner } x "
                  ":= 1; end; }\r\n\r\n" +
                      divider + "\r\n\r\nprocedure New;\r\nbegin\r\nend;\r\nend.",
                  DialectObjFpc, 1),
      dialectCase("aligned and own-line comments in a class",
                  "type\n  TFoo = class(TObject)\n  private\n    FA  ,  FB : Integer;   { two }\n"
                  "    FC: Integer;           // count\n  public\n    { runs }\n"
                  "    procedure Run; virtual; abstract; { at last }\n  end;\nbegin end.",
                  "\r\ntype\r\n  TFoo = class ( TObject ) \r\n  private\r\n    FA, FB : Integer;      { two }\r\n"
                  "    FC : Integer;          // count\r\n  public\r\n    { runs }\r\n"
                  "    procedure Run; virtual; abstract; { at last }\r\n  end;\r\n\r\nbegin\r\nend.",
                  DialectObjFpc, 1),
      dialectCase("comments in an except part",
                  "begin\n  try\n    x := 1; { one }\n  except\n    { handlers }\n"
                  "    on E: Exception do   y  :=  2; // why\n  end;\nend.",
                  "\r\nbegin\r\n  try\r\n    x := 1; { one }\r\n  except\r\n    { handlers }\r\n"
                  "    on E : Exception do\r\n      y := 2; // why\r\n  end;\r\nend.",
                  DialectDelphi, 1),
      dialectCase("comments after TRY and in FINALLY",
                  "begin\n  try // guarded\n    x := 1;\n  finally\n    (* always *) Free;\n  end;\nend.",
                  "\r\nbegin\r\n  try // guarded\r\n    x := 1;\r\n  finally\r\n    (* always *) Free;\r\n"
                  "  end;\r\nend.",
                  DialectDelphi, 1),
  };
  const WordTables tables = DialectTables();
  for (const auto& c : cases) VerifyFormat(c, &tables);
}

}  // namespace

namespace quorlin::test {
namespace {

// The source's characters of a text, blanks and line ends left out, in
// upper case: what a word keeps through the layout.
std::string Kept(std::string_view s) {
  std::string k;
  for (char c : s)
    if (c != ' ' && c != '\r' && c != '\n') k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// Each word the printer records maps back to its source word: at its output
// place stand the characters of the source bytes it came from, and the
// places follow both texts in order. With comments dropped and kept, and
// through the detour.
TEST(WordPlaces, EachOutputWordMapsBackToItsSourceWord) {
  const std::vector<std::string> sources = {
      "program p; begin if a then b:=1 else c := 'it''s' end.",
      "unit u; interface procedure q(x: integer); implementation\r\n"
      "procedure q; { why } begin x := x + 1; (* more *) end; end.",
      "begin asm mov ax, 1 { one }\r\n mov bx, 2 end; case k of 0: (i: integer) { v } end end.",
      "type t = object(tparent) procedure m; end; var a: array[1..2] of ^byte;",
      "begin x+=1; z:=a**b; k:=k<<(2)>>1; s:=a><b end.",
      // Aligned comments: the words after their blanks are placed as held.
      "begin a := 1;      { one }\r\n  bb := 22;         { two }\r\n                    { more }\r\n  c := 3 end.",
      // A region left alone: its words lie where the source has them.
      "begin a:=1;\r\n{ quorlin: off }\r\n  b  :=  2;\r\n{ quorlin: on }\r\n c:=3; { quorlin: off }\r\n d  :=  4 end.",
  };
  // The dialects' words: generics written tight, &names, directives on the
  // heading's line, nested comments, attributes, anonymous methods.
  const std::vector<std::pair<std::string, uint8_t>> dialectSources = {
      {"{$mode objfpc}\nunit u; interface type TFoo = class(TObject) private FA: Integer; { a { b } c }\n"
       "public procedure Run; override; property A: Integer read FA; end;\nTL = specialize TList<Integer>;\n"
       "implementation procedure TFoo.Run; begin try x := &end + %101; except on E: Exception do raise; end; end;"
       " end.",
       DialectObjFpc},
      {"type TA = TArray<TList<Integer>>; [Weak] procedure P; begin\n{ quorlin: off }\n  y  :=  0;\n"
       "{ quorlin: on }\nx := procedure begin y := 1 end; asm mov eax, 1; nop end; end;",
       DialectDelphi},
  };
  std::vector<std::pair<std::string, uint8_t>> all;
  for (const std::string& source : sources) all.emplace_back(source, DialectTp);
  all.insert(all.end(), dialectSources.begin(), dialectSources.end());
  const WordTables tables = DialectTables();
  for (const auto& [source, dialect] : all) {
    for (const uint8_t keep : {0, 1}) {
      std::string plain;
      {
        TestFormatter f;
        f.UseWordTables(tables);
        f.KeepComments = keep;
        f.Dialect = dialect;
        f.FormatText(source, plain);
      }
      std::vector<WordPlace> places;
      std::string out;
      TestFormatter f;
      f.UseWordTables(tables);
      f.KeepComments = keep;
      f.Dialect = dialect;
      f.WordPlaces = &places;
      f.FormatText(source, out);
      const std::string what = source + (keep ? " (comments kept)" : "");
      EXPECT_EQ(Visible(out), Visible(plain)) << what << ": recording changed the output";
      ASSERT_GT(places.size(), 3u) << what;
      for (size_t i = 0; i < places.size(); ++i) {
        const WordPlace& p = places[i];
        ASSERT_LE(p.SourceFrom, p.SourceTo) << what;
        ASSERT_LT(p.Output, static_cast<int64_t>(out.size())) << what;
        if (i > 0) {
          EXPECT_LE(places[i - 1].SourceTo, p.SourceFrom) << what << ", word " << i;
          EXPECT_LT(places[i - 1].Output, p.Output) << what << ", word " << i;
        }
        const std::string word = Kept(std::string_view(source).substr(p.SourceFrom, p.SourceTo - p.SourceFrom));
        EXPECT_EQ(Kept(std::string_view(out).substr(p.Output)).substr(0, word.size()), word)
            << what << ", word " << i << " from " << p.SourceFrom;
      }
    }
  }
}

}  // namespace
}  // namespace quorlin::test
