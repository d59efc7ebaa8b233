// Indentation, the line-start convention and the plain-word rule.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// Runs short Pascal fragments through the scanner and the word writers and compares the captured
// text, control characters made visible. Most tests hand a table to ExpectLayouts, which sends
// each row through PlainLayout: configure a formatter, load the source, then alternate one
// ScanWord with one write until the source is used up. The writers decide spacing from state left
// by the word before, so a semicolon is forced before the first scan. The remaining tests set the
// formatter's fields or call its writers directly, to pin down a single rule.
bool IsModifier(const std::string& upper) {
  for (const char* m : {"VIRTUAL", "FAR", "NEAR", "ASSEMBLER", "INTERRUPT", "FORWARD", "EXTERNAL"})
    if (upper == m) return true;
  return false;
}

// The words of the source laid out by the plain-word rule alone (heading
// modifiers by theirs), at one level of 2 columns after a line ended by ";".
std::string PlainLayout(const std::string& source, const std::function<void(TestFormatter&)>& setup = {}) {
  TestFormatter f;
  f.KeywordCase = 3;
  f.IdentifierCase = 3;
  f.IndentSpaces = 2;
  f.Indent();
  // The next ScanWord moves this ";" into PrevWord, so the first word counts as the start of a
  // statement and gets the two columns of indentation.
  f.ForceSemicolon();
  // Runs after the defaults and before loading, so a test can override any setting made above.
  if (setup) setup(f);
  LoadSource(f, source);
  OutputCapture out(f);
  // The end is tested before each scan: "a " still has a blank left after "a", so one more, empty
  // word is scanned and written, while an empty source writes nothing.
  while (!f.AtEndOfSource()) {
    f.ScanWord();
    // The test uses the upper-case form, the output the spelling in WordOut, so "far" is
    // recognised and still printed in lower case.
    if (IsModifier(f.CurWordUpper)) {
      f.WriteModifierWord();
    } else {
      f.WritePlainWord();
    }
  }
  return out.Text();
}

struct LayoutCase {
  std::string source;
  std::string output;
};

void ExpectLayouts(const std::vector<LayoutCase>& cases, const std::function<void(TestFormatter&)>& setup = {}) {
  for (const auto& c : cases)
    EXPECT_EQ(Visible(PlainLayout(c.source, setup)), Visible(c.output)) << "source: " << Visible(c.source);
}

// Much of the spacing arrives with the word: the scanner delivers ":= " and ", " with their blank.
// 'it''s' arrives as two literals, 'it' and 's', and must be joined again without a gap.
TEST(Output, PlainWordSpacing) {
  ExpectLayouts({
      {"x := 1;", "  x := 1;\r\n"},
      {"f(a,b);", "  f ( a, b );\r\n"},
      {"a.b", "  a.b"},
      {"1.5", "  1.5"},
      {"a..b", "  a..b"},
      {"'it''s'", "  'it''s'"},
      {"n := -1;", "  n := - 1;\r\n"},
      {"a[1,2];", "  a [ 1, 2 ];\r\n"},
      {"x := 1; y := 2;", "  x := 1;\r\n  y := 2;\r\n"},
      {"WriteLn(x:5);", "  WriteLn ( x : 5 );\r\n"},
  });
}

// The successors' two-character operators stay whole and are spaced as ":="
// is; "<" and ">" before anything else keep their spacing (the golden case
// operators_tp_neighbours holds Turbo Pascal's own pairs).
TEST(Output, TwoCharacterOperators) {
  ExpectLayouts({
      {"x+=1;", "  x += 1;\r\n"},
      {"x -= 1;", "  x -= 1;\r\n"},
      {"x*=2;", "  x *= 2;\r\n"},
      {"x/=2;", "  x /= 2;\r\n"},
      {"x+=-1;", "  x += - 1;\r\n"},
      {"z:=a**b;", "  z := a ** b;\r\n"},
      {"z:=a**(b);", "  z := a ** ( b );\r\n"},
      {"s:=a><b;", "  s := a >< b;\r\n"},
      {"k:=k<<2;", "  k := k << 2;\r\n"},
      {"k:=k<<(n);", "  k := k << ( n );\r\n"},
      {"k:=k>>1;", "  k := k >> 1;\r\n"},
      {"f(a**b,c);", "  f ( a ** b, c );\r\n"},
      // Read from the left, each compiler its own way: a blank only where a
      // token ends for both ("<" "<=" to one, "<<" "=" to the other).
      {"a<><<b;", "  a <> << b;\r\n"},
      {"a<>>b;", "  a <> > b;\r\n"},
      {"a>>=b;", "  a >>= b;\r\n"},
      {"a<<>b;", "  a <<> b;\r\n"},
      {"a<(b);", "  a <( b );\r\n"},
      {"a>-b;", "  a > - b;\r\n"},
  });
}

// Blanks around a range's ".." go; a single dot that stood apart from a
// number stays apart, or the pieces would read as one real number.
TEST(Output, DotsApartFromNumbers) {
  // What matters is whether the text before the dot ends in a number: "5 .8" keeps its blank, but
  // x5 is an identifier, so "x5 .8" can close up to "x5.8". In a run of dots parity decides: four
  // end in a whole pair and the ")" joins, three leave a single dot and the blank stays.
  ExpectLayouts({
      {"a: ARRAY[1 .. 220] OF Byte;", "  a : ARRAY [ 1..220 ] OF Byte;\r\n"},
      {"[1 ..N]", "  [ 1..N ]"},
      {"[1.. 2]", "  [ 1..2 ]"},
      {"1 .. 2", "  1..2"},
      {"1.. 2", "  1..2"},
      {"1 ..2", "  1..2"},
      {"X .. Y", "  X..Y"},
      {"'a' .. 'z'", "  'a'..'z'"},
      {"1 ... 2", "  1...2"},
      {"5 .8", "  5 .8"},
      // A number after control characters: "^M5.8" would hold a real number.
      {"^M5 .8", "  ^M5 .8"},
      {"^M^J5 .8", "  ^M^J5 .8"},
      {"^D2 .2", "  ^D2 .2"},
      {"^\\55E5 .5", "  ^\\55E5 .5"},
      {"^M5_5 .8", "  ^M5_5 .8"},
      {"#13^M5 .8", "  #13^M5 .8"},
      {"#13#10 .8", "  #13#10 .8"},
      {"#13^Mx .y", "  #13^Mx.y"},
      {"@^s1 .5", "  @^s1 .5"},
      {"gg@^s1 .5", "  gg@^s1 .5"},
      {"x^s1 .5", "  x^s1 .5"},
      {"x5 .8", "  x5.8"},
      {"x^ .y", "  x^.y"},
      {"1. 5", "  1. 5"},
      {"END. ...", "  END. ..."},
      {"1. .. 2", "  1. ..2"},
      {"a. )", "  a. ) "},
      // Only a ".." read as a whole pair joins what follows it.
      {"a.. .", "  a..."},
      {"a... .", "  a... ."},
      {"a... )", "  a... ) "},
      {"a.... )", "  a....) "},
      {"(.. )", "  (.. ) "},
      {"f(x).. 5", "  f ( x )..5"},
  });
}

// Inside parentheses a ";" separates parameters and is followed by a blank; the one after the ")"
// ends the line.
TEST(Output, SemicolonInsideParentheses) {
  ExpectLayouts({
      {"(a;b)", "  ( a; b ) "},
      {"(var a: x; b: y);", "  ( var a : x; b : y );\r\n"},
      {"(a+;b)", "  ( a + ; b ) "},  // a separator after an operator character gets its space
  });
}

// Whether a ";" ends its line depends on the word after it. "farther" shows that the whole word is
// compared, not its first letters.
TEST(Output, SemicolonBeforeAHeadingModifier) {
  ExpectLayouts({
      {"P; FORWARD;", "  P; FORWARD;\r\n"},
      {"P; far;", "  P; far;\r\n"},
      {"P; virtual; external;", "  P; virtual; external;\r\n"},
      {"P; x", "  P;\r\n  x"},
      {"P; farther", "  P;\r\n  farther"},
  });
}

// Blanks at the end yield an empty word, and what is written for it depends on the word before.
TEST(Output, EmptyWordAtTheEnd) {
  ExpectLayouts({
      {"x;  ", "  x;\r\n  "},      // the bare indentation
      {"x := \r\n", "  x := "},    // nothing after a space
      {"a. ", "  a."},             // nothing after a dot
      {"a ", "  a "},              // otherwise one space
      {"(a; ", "  ( a; "},         // one space after a ";" inside parentheses
      {"", ""},
  });
}

// In an object type the scanner turns a ")" into ") \r\n" unless ";" or ":" follows. A plain word
// then starts an indented line, while a modifier adds just its single blank.
TEST(Output, AncestorListLineEndInAnObjectType) {
  const auto inObject = [](TestFormatter& f) { f.InObjectDecl = 1; };
  ExpectLayouts(
      {
          {"(a) x", "  ( a ) \r\n  x"},
          {"(a) far", "  ( a ) \r\n far"},
          {"(a); x", "  ( a );\r\n  x"},
      },
      inObject);
  TestFormatter f;
  f.InObjectDecl = 1;
  LoadSource(f, "(a) x");
  OutputCapture out(f);
  // Three words, "( ", "a" and ") \r\n"; the last one sets ParenBreakAdded.
  for (int i = 0; i < 3; ++i) {
    f.ScanWord();
    f.WritePlainWord();
  }
  EXPECT_EQ(f.ParenBreakAdded, 1);
  f.ScanWord();
  f.WritePlainWord();
  // Writing x uses up the flag and replaces PrevWord by ";", which is why x is indented like the
  // start of a statement.
  EXPECT_EQ(f.ParenBreakAdded, 0);
  EXPECT_EQ(f.PrevWord, ";");
}

TEST(Output, ParenBreakNeedsTheExactPreviousWord) {
  TestFormatter f;
  OutputCapture out(f);
  f.ParenBreakAdded = 1;
  // The scanner's word is ") \r\n" with a blank; without it there is no match, so the flag stays
  // set and y follows after one blank.
  f.PrevWord = ")\r\n";
  f.CurWord = f.WordOut = f.CurWordUpper = "y";
  f.WritePlainWord();
  EXPECT_EQ(f.ParenBreakAdded, 1);
  EXPECT_EQ(Visible(out.Text()), " y");
}

// Literals, character codes and caret characters that touch in the source must stay joined, since
// together they form one string. After the identifier x the blank before #13 remains.
TEST(Output, StringJoins) {
  ExpectLayouts({
      {"s := 'abc'#13#10'def';", "  s := 'abc'#13#10'def';\r\n"},
      {"s := ^M'x';", "  s := ^M'x';\r\n"},
      {"s := 'a'^M;", "  s := 'a'^M;\r\n"},
      {"s := #65'b'#66;", "  s := #65'b'#66;\r\n"},
      {"s := x #13;", "  s := x #13;\r\n"},
      {"DB \"Hi\"", "  DB \"Hi\""},
      {"DB \"say \"\"hi\"\"\"", "  DB \"say \"\"hi\"\"\""},
  });
}

TEST(Output, LongTextIsNotCut) {
  const std::string name(300, 'n');
  ExpectLayouts({{name + ";", "  " + name + ";\r\n"}});
  // Indentation of 250 columns and a word of 10: the line holds all 260.
  TestFormatter f;
  f.IdentifierCase = 3;
  // A single Indent from zero reaches 250, still within the limit of 255 columns.
  f.IndentSpaces = 250;
  f.Indent();
  f.ForceSemicolon();
  LoadSource(f, "abcdefghij;");
  OutputCapture out(f);
  while (!f.AtEndOfSource()) {
    f.ScanWord();
    f.WritePlainWord();
  }
  EXPECT_EQ(out.Text(), std::string(250, ' ') + "abcdefghij;\r\n");
}

// The plain words' quick writes go into the buffer only where it has room:
// through a buffer of any size the text is the same, whatever lead (a deep
// indentation, a blank, none) and word length (16 bytes, 17) meets its end.
TEST(Output, PlainWordsAtEveryBufferEnd) {
  const std::string source =
      "x := a.b + f(c, d); abcdefghijklmnop := 'q'#13; z := abcdefghijklmnopq; w := -1; v := u[1..2];";
  const auto layout = [&](uint16_t bufferSize) {
    TestFormatter f;
    f.IdentifierCase = 3;
    f.IndentSpaces = 40;
    f.Indent();
    f.ForceSemicolon();
    LoadSource(f, source);
    std::string text;
    StringOutput file(text, bufferSize);
    f.OutputFile = &file;
    while (!f.AtEndOfSource()) {
      f.ScanWord();
      f.WritePlainWord();
    }
    file.Close();
    f.OutputFile = nullptr;
    return text;
  };
  const std::string expected = layout(BufferedFile::DefaultBufferSize);
  const std::string indent(40, ' ');
  ASSERT_EQ(expected, indent + "x := a.b + f ( c, d );\r\n" + indent + "abcdefghijklmnop := 'q'#13;\r\n" + indent +
                          "z := abcdefghijklmnopq;\r\n" + indent + "w := - 1;\r\n" + indent + "v := u [ 1..2 ];\r\n");
  for (uint16_t size = 1; size <= 80; ++size) EXPECT_EQ(Visible(layout(size)), Visible(expected)) << "buffer of " << size;
}

TEST(Output, WordsNeverRunTogether) {
  struct Pieces {
    std::vector<std::string> texts;
    std::string output;
  };
  const std::vector<Pieces> cases = {
      {{"Zstream", "UNIT"}, "Zstream UNIT"},
      {{"a", "1"}, "a 1"},
      {{"x", "_y"}, "x _y"},
      {{"x", "#13"}, "x #13"},
      {{"x", "("}, "x("},
      {{"x ", "y"}, "x y"},
      {{"'a'", "b"}, "'a'b"},
      {{"x", ""}, "x"},
  };
  for (const auto& c : cases) {
    TestFormatter f;
    OutputCapture out(f);
    for (const auto& t : c.texts) f.Out.PutText(t);
    EXPECT_EQ(out.Text(), c.output) << c.texts[0] << "|" << c.texts[1];
  }
  TestFormatter f;
  OutputCapture out(f);
  f.Out.PutText("a");
  f.Out.EndLine();
  f.Out.PutText("b");
  f.Out.PutText("c");
  f.Out.PutText("d");
  EXPECT_EQ(Visible(out.Text()), Visible("a\r\nb c d"));
}

struct IndentCase {
  int spaces;
  size_t before;
  bool indent;  // false: Outdent
  size_t after;
};

// A step is taken whole or not at all: 251 + 4 gives 255, but 253 + 4 would pass 255 and leaves
// 253. Likewise, Outdent by 4 from 2 stays at 2.
TEST(Output, IndentStaysWithinRange) {
  const std::vector<IndentCase> cases = {
      {2, 0, true, 2},      {2, 2, false, 0},     {2, 0, false, 0},     {4, 253, true, 253},
      {4, 251, true, 255},  {4, 2, false, 2},     {4, 4, false, 0},     {0, 6, true, 6},
      {0, 6, false, 6},     {255, 0, true, 255},  {255, 255, true, 255}, {255, 255, false, 0},
      {255, 254, false, 254}, {3, 252, true, 255},
  };
  for (const auto& c : cases) {
    TestFormatter f;
    f.IndentSpaces = static_cast<uint8_t>(c.spaces);
    f.IndentText.assign(c.before, ' ');
    if (c.indent) {
      f.Indent();
    } else {
      f.Outdent();
    }
    EXPECT_EQ(f.IndentText, std::string(c.after, ' '))
        << (c.indent ? "Indent" : "Outdent") << " by " << c.spaces << " from " << c.before;
  }
}

// The next scan copies CurWord into PrevWord, so changing this one field is enough to make the
// following word start a statement.
TEST(Output, ForceSemicolonChangesOnlyTheRawWord) {
  TestFormatter f;
  f.CurWord = "end";
  f.WordOut = "END";
  f.CurWordUpper = "END";
  f.ForceSemicolon();
  EXPECT_EQ(f.CurWord, ";");
  EXPECT_EQ(f.WordOut, "END");
  EXPECT_EQ(f.CurWordUpper, "END");
}

TEST(Output, ModifierWordFollowsAfterOneSpace) {
  TestFormatter f;
  OutputCapture out(f);
  f.WordOut = "FAR";
  f.WriteModifierWord();
  EXPECT_EQ(out.Text(), " FAR");
}

}  // namespace
