// Formatting a part of a source: the edges of a range, a range in the
// middle of a real file, and where cursors land.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cursor_map.h"
#include "app/memory_format.h"
#include "app/range_format.h"

namespace quorlin {
namespace {

// The repository forms' settings: comments kept, the layout's mends.
FormatSettings Repository() {
  FormatSettings s;
  // The paths are joined by placing literals side by side, so QUORLIN_SOURCE_DIR must be defined
  // as a quoted string.
  s.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
  s.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
  s.RepositoryForm = true;
  s.KeepComments = 1;
  return s;
}

const WordTables& Tables() {
  // Loaded on the first call and shared by every test after it, since the tables are only read. A
  // failed load is reported once, in the test that came first, and the tables are returned all the
  // same; later failures may then have their cause there.
  static const WordTables tables = [] {
    WordTables t;
    std::string reason;
    EXPECT_EQ(0, LoadSharedTables(Repository(), t, reason)) << reason;
    return t;
  }();
  return tables;
}

// Every byte outside the parts is the source's, and every part is whole
// lines of the whole formatted text.
void ExpectPartsFromBothTexts(const std::string& source, const RangeFormat& f, const std::string& what) {
  // The end, in the source, of what rebuilt already covers. For each part the loop copies the
  // source up to it, then the part's text out of Whole, and moves on to SourceTo. With no parts at
  // all the rebuilt text is the source, so Text must then equal it.
  int64_t at = 0;
  std::string rebuilt;
  for (const FormattedPart& p : f.Parts) {
    // Parts must come in order and may not overlap; otherwise the length of the gap below would be
    // negative. In a helper ASSERT leaves only the helper, and the calling test goes on.
    ASSERT_LE(at, p.SourceFrom) << what;
    rebuilt += source.substr(at, p.SourceFrom - at);
    EXPECT_TRUE(p.OutputFrom == 0 || f.Whole[p.OutputFrom - 1] == '\n') << what;
    // The end of Whole counts as a line's end too, for a source whose last line has none.
    EXPECT_TRUE(p.OutputTo == static_cast<int64_t>(f.Whole.size()) || f.Whole[p.OutputTo - 1] == '\n') << what;
    rebuilt += f.Whole.substr(p.OutputFrom, p.OutputTo - p.OutputFrom);
    at = p.SourceTo;
  }
  rebuilt += source.substr(at);
  EXPECT_EQ(rebuilt, f.Text) << what;
}

TEST(RangeFormat, EdgesOfARange) {
  const struct {
    const char* Name;
    std::string Source;
    std::vector<std::pair<int64_t, int64_t>> Lines;
    std::string Text;
  } cases[] = {
      {"inside a statement: the whole statement",
       "program p;\nbegin\n  x :=\n    1 + 2;\n  y:=3;\nend.\n",
       {{4, 4}},
       "program p;\nbegin\n  X := 1 + 2;\n  y:=3;\nend.\n"},
      {"across a procedure's end: the divider before the next heading comes along",
       "procedure a;\nbegin\n  x:=1\nend;\nprocedure b;\nbegin\ny:=2\nend;\nbegin end.\n",
       {{3, 5}},
       "procedure a;\nbegin\n  X := "
       "1\nEND;\n\n{============================================================================}\n\n"
       "PROCEDURE B;\nbegin\ny:=2\nend;\nbegin end.\n"},
      {"in an ASM block: one instruction at the block's indentation",
       "begin\n  asm\n  mov ax,1\n     mov bx,2\n  end;\nend.\n",
       {{4, 4}},
       "begin\n  asm\n  mov ax,1\n      MOV Bx, 2\n  end;\nend.\n"},
      {"two ranges, the lines between them left",
       "begin\na:=1;\nb:=2;\nc:=3;\nend.\n",
       {{2, 2}, {4, 4}},
       "begin\n  A := 1;\nb:=2;\n  C := 3;\nend.\n"},
      {"two ranges that meet are one",
       "begin\na:=1;\nb:=2;\nc:=3;\nend.\n",
       {{2, 3}, {3, 4}},
       "begin\n  A := 1;\n  B := 2;\n  C := 3;\nend.\n"},
      {"lines of comments and blanks alone: nothing to format",
       "begin\n  a:=1;\n\n  {   note   }\n  b:=2\nend.\n",
       {{3, 4}},
       "begin\n  a:=1;\n\n  {   note   }\n  b:=2\nend.\n"},
      {"a comment on its own line goes with the statement after it",
       "begin\n  a:=1;\n  { first }\n  b:=2;\n  c:=3\nend.\n",
       {{4, 4}},
       "begin\n  a:=1;\n  { first }\n  B := 2;\n  c:=3\nend.\n"},
      {"a trailing comment stays on its line",
       "begin\n  a:=1;   { one }\n  b:=2\nend.\n",
       {{2, 2}},
       "begin\n  A := 1; { one }\n  b:=2\nend.\n"},
      {"the first line", "program   p;\nbegin end.\n", {{1, 1}}, "PROGRAM\n  P;\n\nbegin end.\n"},
      {"the last line, without a line end", "begin\nx:=1;\ny:=2 end.", {{3, 3}}, "begin\nx:=1;\n  Y := 2\nEND."},
      {"lines past the end", "begin\nx:=1\nend.\n", {{3, 9}}, "begin\nx:=1\nEND.\n"},
      {"in a region left alone: its bytes stay",
       "begin\na:=1;\n{ quorlin: off }\nb  :=  2;\n{ quorlin: on }\nc:=3;\nend.\n",
       {{4, 4}},
       "begin\na:=1;\n{ quorlin: off }\nb  :=  2;\n{ quorlin: on }\nc:=3;\nend.\n"},
      {"across a region's end: the code after it formatted",
       "begin\na:=1;\n{ quorlin: off }\nb  :=  2;\n{ quorlin: on }\nc:=3;\nend.\n",
       {{4, 6}},
       "begin\na:=1;\n{ quorlin: off }\nb  :=  2;\n{ quorlin: on }\n  C := 3;\nend.\n"},
  };
  for (const auto& c : cases) {
    std::vector<ByteRange> ranges;
    for (const auto& [first, last] : c.Lines) ranges.push_back(SourceLines(c.Source, first, last));
    const RangeFormat f = FormatRanges(c.Source, Tables(), Repository(), ranges, true);
    ASSERT_EQ(f.Failure, "") << c.Name;
    EXPECT_EQ(f.Text, c.Text) << c.Name;
    ExpectPartsFromBothTexts(c.Source, f, c.Name);
  }
}

// The places of the words, found in order in both texts (letter case aside).
std::vector<WordPlace> PlacesOf(const std::string& source, const std::string& output,
                                const std::vector<std::string>& words) {
  std::vector<WordPlace> places;
  // Both positions only move forward, so a word that occurs twice, such as ":=", is matched first
  // to its first occurrence and then to the next. The words must be given in the order of the
  // text, spelled as in the source, and all must be present: a failed find is not caught here.
  size_t inSource = 0, inOutput = 0;
  std::string upper = output;
  // Raising the case changes no length, so an offset found in upper is also right for output. The
  // cast to unsigned char is needed because toupper is undefined for negative values, which a byte
  // above 127 can be in a plain char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& w : words) {
    std::string u = w;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    inSource = source.find(w, inSource);
    inOutput = upper.find(u, inOutput);
    // Start and end in the source, then the start in the output. In the test below y stands at
    // byte 20 of the source and at 22 of the output, which gives {20, 21, 22}.
    places.push_back({static_cast<int32_t>(inSource), static_cast<int32_t>(inSource + w.size()),
                      static_cast<int64_t>(inOutput)});
    inSource += w.size();
    inOutput += u.size();
  }
  return places;
}

// A layout that moved a comment across the cut before the asked line would
// double it there: the check of the tokens widens the part over it.
TEST(RangeFormat, ACommentMovedAcrossACutWidensThePart) {
  RangeFormat f;
  const std::string source = "begin\n  x:=1; {c}\n  y:=2\nend.\n";
  f.Whole = "BEGIN\n  X := 1;\n  {c} Y := 2\nEND.\n";
  // The comment is left out of the list because places are for words only. The splice gets no
  // place for it and has to notice the doubling in another way.
  f.Places = PlacesOf(source, f.Whole, {"begin", "x", ":=", "1", ";", "y", ":=", "2", "end", "."});
  SpliceRanges(source, {SourceLines(source, 3, 3)}, Repository(), false, f);
  EXPECT_EQ(f.Text, "begin\n  x:=1; {c}\n  {c} Y := 2\nend.\n") << "unchecked, the comment is doubled";
  // The same f is used again, so Text and Parts must be replaced, not added to; the size check
  // below would see a part left from the first call.
  SpliceRanges(source, {SourceLines(source, 3, 3)}, Repository(), true, f);
  EXPECT_EQ(f.Text, "begin\n  X := 1;\n  {c} Y := 2\nend.\n");
  ASSERT_EQ(f.Parts.size(), 1u);
  EXPECT_EQ(f.Parts[0].SourceFrom, 6);
}

TEST(RangeFormat, EmptyRangeIsTheLineThatHoldsIt) {
  const std::string source = "begin\n  a:=1;\n  b:=2;\nend.\n";
  // The search is for "b:" because a plain "b" would stop at "begin". The result is 16, so the
  // range asked for is 17 to 17, between the b and its colon.
  const int64_t inB = static_cast<int64_t>(source.find("b:"));
  const RangeFormat f = FormatRanges(source, Tables(), Repository(), {{inB + 1, inB + 1}}, true);
  EXPECT_EQ(f.Text, "begin\n  a:=1;\n  B := 2;\nend.\n");
}

TEST(RangeFormat, LinesOfASource) {
  const std::string source = "a\nbb\r\nccc";
  EXPECT_EQ(SourceLines(source, 1, 1), (ByteRange{0, 2}));
  EXPECT_EQ(SourceLines(source, 2, 3), (ByteRange{2, 9}));
  EXPECT_EQ(SourceLines(source, 4, 5), (ByteRange{9, 9}));
}

std::string ReadFile(const std::string& name) {
  // Binary, so that no line end is translated and offsets count the file's real bytes. A file that
  // cannot be opened reads as empty, which is why the caller first checks that it exists.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A real unit: ranges in its middle leave every byte outside their parts as
// it was, the parts cover the asked lines, and the result formats whole to
// the same text as the source.
TEST(RangeFormat, MiddleOfARealFile) {
  const std::string name = "/usr/share/fpcsrc/3.2.2/packages/fv/src/views.pas";
  if (!std::filesystem::exists(name)) GTEST_SKIP() << name << " is missing (Debian package fpc-source-3.2.2)";
  const std::string source = ReadFile(name);
  // The first element is written as a std::pair so that the list's type can be deduced; the bare
  // braces after it then convert to the same type.
  for (const auto& [first, last] : {std::pair{1200, 1215}, {2001, 2001}, {3500, 3560}}) {
    const std::string what = "lines " + std::to_string(first) + ":" + std::to_string(last);
    const ByteRange asked = SourceLines(source, first, last);
    const RangeFormat f = FormatRanges(source, Tables(), Repository(), {asked}, true);
    ASSERT_EQ(f.Failure, "") << what;
    ASSERT_EQ(f.Parts.size(), 1u) << what;
    // Every word that touches the asked lines is in the part.
    for (const WordPlace& w : f.Places) {
      // Ends are not included, so a word that stops exactly where the asked lines begin, or starts
      // where they end, does not touch them and may stay outside the part.
      if (w.SourceTo <= asked.From || w.SourceFrom >= asked.To) continue;
      EXPECT_LE(f.Parts[0].SourceFrom, w.SourceFrom) << what;
      EXPECT_GE(f.Parts[0].SourceTo, w.SourceTo) << what;
    }
    // Guards the checks around it, since a format that left the source alone would also keep every
    // byte outside its parts.
    EXPECT_NE(f.Text, source) << what;
    ExpectPartsFromBothTexts(source, f, what);
    // Text is now formatted in one stretch and raw elsewhere. Formatting it whole must give Whole
    // again, so the spliced lines mean the same to the formatter as the ones they replaced.
    const MemoryFormat again = FormatInMemory(f.Text, Tables(), Repository(), true);
    EXPECT_EQ(again.Text, f.Whole) << what;
  }
}

// "|" marks the cursor in the source and where it must land in the output.
TEST(CursorMap, WhereOffsetsLand) {
  // In the first row the cursor is at 13, two bytes into the word at 11; the word moves to 14, so
  // it lands at 16. For the blanks, the cursor stands three past the end of x, but the output has
  // one blank there, so it stops at 10, right before ":=".
  const struct {
    const char* Name;
    std::string Source, Output;
  } cases[] = {
      {"inside a word", "program p;\nbe|gin x:=1 end.\n", "PROGRAM\n  P;\n\nBE|GIN\n  X := 1\nEND.\n"},
      {"at a word's start", "begin |x:=1 end.", "BEGIN\n  |X := 1\nEND."},
      {"between two words that touch: the second's start", "begin x|:=1 end.", "BEGIN\n  X |:= 1\nEND."},
      {"right after a word", "begin x| :=1 end.", "BEGIN\n  X| := 1\nEND."},
      {"in blanks after a word: no further than the output's blanks", "begin x   |  :=1 end.",
       "BEGIN\n  X |:= 1\nEND."},
      {"in the indentation of a later line: the next word", "begin\n x:=1;\n   |  y:=2 end.",
       "BEGIN\n  X := 1;\n  |Y := 2\nEND."},
      {"in a trailing comment", "begin\n  x:=1;   { no|te }\n  y:=2 end.",
       "BEGIN\n  X := 1; { no|te }\n  Y := 2\nEND."},
      {"on the second line of a comment", "begin\n  x:=1;\n{ a\n   b|c }\n  y:=2 end.",
       "BEGIN\n  X := 1;\n  { a\n     b|c }\n  Y := 2\nEND."},
      {"in a comment that the divider a layout adds goes before", "{ h|ead }\nprocedure a; begin end;",
       "{============================================================================}\n\n{ h|ead }\nPROCEDURE "
       "A;\nBEGIN\nEND;"},
      {"at the end", "begin x:=1 end.\n|", "BEGIN\n  X := 1\nEND.\n|"},
      {"at the start", "|  begin end.", "|BEGIN\nEND."},
  };
  for (const auto& c : cases) {
    // Each text needs exactly one bar: only the first is looked for and erased, and its offset in
    // the marked text is the cursor's offset once it is gone.
    const size_t bar = c.Source.find('|'), landing = c.Output.find('|');
    std::string source = c.Source, output = c.Output;
    source.erase(bar, 1);
    output.erase(landing, 1);
    std::vector<WordPlace> places;
    const MemoryFormat f = FormatInMemory(source, Tables(), Repository(), true, {}, &places);
    // ASSERT, because the landing is an offset into the expected output and says nothing if the
    // formatted text differs.
    ASSERT_EQ(f.Text, output) << c.Name;
    EXPECT_EQ(MapCursor(source, f.Text, places, static_cast<int64_t>(bar)), static_cast<int64_t>(landing)) << c.Name;
  }
}

TEST(CursorMap, ThroughARangeFormat) {
  const std::string source = "begin\na:=1;\nb:=2;\nc:=3;\nend.\n";
  const RangeFormat f = FormatRanges(source, Tables(), Repository(), {SourceLines(source, 3, 3)}, true);
  ASSERT_EQ(f.Text, "begin\na:=1;\n  B := 2;\nc:=3;\nend.\n");
  const struct {
    int64_t Offset, Landing;
  } cases[] = {
      {1, 1},    // before the part: unmoved
      {12, 14},  // "b": after the part's indentation
      {13, 16},  // ":" of ":=", a blank after B
      {18, 22},  // "c", after the part: moved by what it grew
      {static_cast<int64_t>(source.size()), static_cast<int64_t>(f.Text.size())},
  };
  // This form of MapCursor takes the RangeFormat itself, not a list of places, because an offset
  // outside the parts must follow the source's own bytes there.
  for (const auto& c : cases) EXPECT_EQ(MapCursor(source, f, c.Offset), c.Landing) << c.Offset;
}

}  // namespace
}  // namespace quorlin
