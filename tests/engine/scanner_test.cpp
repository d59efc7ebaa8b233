// The scanner: words of every kind, the spacing they carry, the flags, the
// look-ahead, and what keeps real code intact (exponent, double quotes, line
// comments, caret control characters, "(*)", the ")" look-ahead).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

struct ScanCase {
  std::string source;
  std::vector<std::string> words;
};

void ExpectWords(const std::vector<ScanCase>& cases, bool inObjectDecl = false) {
  for (const auto& c : cases) {
    TestFormatter f;
    f.InObjectDecl = inObjectDecl;
    LoadSource(f, c.source);
    EXPECT_EQ(Join(ScanAll(f)), Join(c.words)) << "source: " << Visible(c.source);
    EXPECT_TRUE(f.Errors.empty()) << "source: " << Visible(c.source);
  }
}

TEST(Scanner, CommentsAndDirectives) {
  ExpectWords({
      {"", {""}},
      {"  \r\n\t{ c } (* d *)  ", {""}},  // only white space and comments: one empty word
      {"{ note }x", {"x"}},
      {"{$I+}", {"{$I+}"}},
      {"(*$R-*)", {"(*$R-*)"}},
      {"{$IFDEF X\r\n  Y}z", {"{$IFDEF X\r\n  Y}", "z"}},  // a directive keeps its line ends
      {"(*$R-\r\n*)", {"(*$R-\r\n*)"}},
      {"{ $I+}x", {"x"}},  // a blank before the "$": ordinary comment
      {"{ a { b } c }x", {"c", "}", "x"}},  // comments do not nest
      {"(* a } b *)x", {"x"}},
      {"{$I+}{$R-}", {"{$I+}", "{$R-}"}},
      {"a{}b", {"a", "b"}},
      {"{ never closed", {""}},  // runs to the end
      {"{$I+ never closed", {"{$I+ never closed"}},
      {"(* never closed", {""}},
      {"x{c}(*d*){e}", {"x", ""}},
  });
}

TEST(Scanner, ParenStarCommentEndsAfterItsOpening) {
  // "(*)" opens a comment, as the compiler reads it.
  ExpectWords({
      {"(*)x*)y", {"y"}},
      {"(*)x", {""}},
      {"(*) x := 1; *)y", {"y"}},
      {"(**)x", {"x"}},
      {"(***)x", {"x"}},
      {"(*$)x*)y", {"(*$)x*)", "y"}},
  });
}

TEST(Scanner, StatementWords) {
  ExpectWords({
      {"if(a<>b)then x:=f(a,1.5);",
       {"if", "( ", "a", "<> ", "b", ") ", "then", "x", ":= ", "f", "( ", "a", ", ", "1", ".", "5", ")", ";"}},
      {"p^.next", {"p^", ".", "next"}},
      {"#13#10", {"#13#10"}},
      {"$FF", {"$FF"}},
      {"@Proc", {"@Proc"}},
      {"f(g(x),y)", {"f", "( ", "g", "( ", "x", "), ", "y", ") "}},  // the end is no separator
      {"x>=0", {"x", ">= ", "0"}},
      {"x>0", {"x", "> ", "0"}},
      {"x > = 0", {"x", "> ", "= ", "0"}},
      {"x:=1", {"x", ":= ", "1"}},
      {"x := 1", {"x", ":= ", "1"}},
      {"a<>b", {"a", "<> ", "b"}},
      {"a<=b", {"a", "<= ", "b"}},
      {"a<b", {"a", "<", "b"}},
      {"a:b", {"a", ":", "b"}},
      {"a,b", {"a", ", ", "b"}},
      {"a,,b", {"a", ",, ", "b"}},
      {"f(x);", {"f", "( ", "x", ")", ";"}},
      {"f(x).y", {"f", "( ", "x", ").", "y"}},
      {"f(x),y", {"f", "( ", "x", "), ", "y"}},
      {"): integer", {") :", "integer"}},  // ")" then ":" is one operator run
      {"a+;", {"a", "+", ";"}},             // no space before a separator
      {"a[1]", {"a", "[ ", "1", "]"}},
      {"a*b/c-d+e=f", {"a", "* ", "b", "/ ", "c", "- ", "d", "+ ", "e", "= ", "f"}},
      {";;", {";", ";"}},
      {"a:={x}1", {"a", ":= ", "1"}},  // an operator run stops before "{"
      {"a:=(*x*)1", {"a", ":= ", "1"}},
      {"a:='b'", {"a", ":= ", "'b'"}},
      {"a\x80" "b", {"a", "\x80", "b"}},  // high bytes are operator characters
      {"a!%&|~?b", {"a", "!%&|~?", "b"}},
      {"\x0C" "x", {"\x0C", "x"}},  // form feed is no white space
      {std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
      {"end.\r\n\x1A", {"end", ".", "\x1A"}},
      {"end.\x1A", {"end", ".\x1A"}},
      {"x := \r\n", {"x", ":= ", ""}},
  });
}

TEST(Scanner, StringLiterals) {
  ExpectWords({
      {"'it''s'", {"'it'", "'s'"}},  // a doubled quote ends the literal
      {"''", {"''"}},
      {"''''", {"''", "''"}},
      {"'a;{b}(*c*)'", {"'a;{b}(*c*)'"}},
      {"'line\r\nend'", {"'line\r\nend'"}},
      {"'abc", {"'abc"}},  // unterminated: runs to the end
      {"'a\"b'", {"'a\"b'"}},
      {"x:='a'+'b'", {"x", ":= ", "'a'", "+ ", "'b'"}},
  });
}

TEST(Scanner, DoubleQuotedStrings) {
  ExpectWords({
      {"DB \"Hi\"", {"DB", "\"Hi\""}},
      {"DB \"say \"\"hi\"\"\"", {"DB", "\"say \"", "\"hi\"", "\"\""}},
      {"\"it's\"", {"\"it's\""}},
      {"\"a;{b}\"x", {"\"a;{b}\"", "x"}},
      {"a\"b\"", {"a", "\"b\""}},  // an operator run stops before the quote
      {"\"open", {"\"open"}},
  });
}

TEST(Scanner, SignedExponent) {
  ExpectWords({
      {"1E-5", {"1E-5"}},
      {"1e+10", {"1e+10"}},
      {"1.5e+10", {"1", ".", "5e+10"}},
      {"12E-3x", {"12E-3x"}},
      {"$1E-5", {"$1E", "- ", "5"}},  // a hexadecimal number minus 5
      {"A1E-5", {"A1E", "- ", "5"}},
      {"1EE-5", {"1EE", "- ", "5"}},
      {"E-5", {"E", "- ", "5"}},
      {"1E-x", {"1E", "- ", "x"}},
      {"1E- 5", {"1E", "- ", "5"}},
      {"1E5-2", {"1E5", "- ", "2"}},
      {"1E-5-2", {"1E-5", "- ", "2"}},
      {"x-1E-5", {"x", "- ", "1E-5"}},
      {"1E-", {"1E", "- "}},
  });
}

TEST(Scanner, LineComments) {
  ExpectWords({
      {"x := 1; // note\r\ny", {"x", ":= ", "1", ";", "y"}},
      {"a//b", {"a", ""}},
      {"a+//c\nb", {"a", "+ ", "b"}},  // an operator run stops before "//"
      {"'//'", {"'//'"}},
      {"{ // }x", {"x"}},
      {"// {\nx}", {"x", "}"}},
      {"a/b", {"a", "/ ", "b"}},
      {"a / / b", {"a", "/ ", "/ ", "b"}},
      {"{$I+} // x", {"{$I+}", ""}},
  });
}

TEST(Scanner, CaretControlCharacters) {
  ExpectWords({
      {"^['[D'", {"^[", "'[D'"}},
      {"x := ^M^['J'#24;", {"x", ":= ", "^M^[", "'J'", "#24", ";"}},
      {"c := ^\\;", {"c", ":= ", "^\\", ";"}},
      {"c := ^];", {"c", ":= ", "^]", ";"}},
      {"#27^[", {"#27^["}},
      {"s := #27 + ^[;", {"s", ":= ", "#27", "+ ", "^[", ";"}},
      // After an operand the caret dereferences.
      {"f(x)^[1]", {"f", "( ", "x", ") ", "^", "[ ", "1", "]"}},
      {"a[i]^[2]", {"a", "[ ", "i", "]", "^", "[ ", "2", "]"}},
      {"p ^[1]", {"p", "^", "[ ", "1", "]"}},
      {"p^[1]", {"p^", "[ ", "1", "]"}},
  });
}

TEST(Scanner, LongWordsAreNotCut) {
  const std::string name(300, 'n');
  const std::string literal = "'" + std::string(1000, 's') + "'";
  const std::string directive = "{$DEFINE " + std::string(400, 'D') + "}";
  ExpectWords({
      {name + ";", {name, ";"}},
      {literal, {literal}},
      {directive, {directive}},
  });
}

TEST(Scanner, ParenLineEndInObjectDeclaration) {
  ExpectWords(
      {
          {"procedure P(a: integer); virtual;",
           {"procedure", "P", "( ", "a", ":", "integer", ")", ";", "virtual", ";"}},
          {"(a: integer) far;", {"( ", "a", ":", "integer", ") \r\n", "far", ";"}},
          {"(TObject) x", {"( ", "TObject", ") \r\n", "x"}},
          {"(a) : b", {"( ", "a", ") ", ":", "b"}},
          {"(a) { c } ;", {"( ", "a", ") ", ";"}},
          {"(a) // c\n: b", {"( ", "a", ") ", ":", "b"}},
          {"(a) (* c *) x", {"( ", "a", ") \r\n", "x"}},
          {"(a)", {"( ", "a", ") \r\n"}},  // NUL at the end: a line end
      },
      true);
  TestFormatter f;
  f.InObjectDecl = 1;
  LoadSource(f, "(a: integer) far;");
  for (int i = 0; i < 5; ++i) f.ScanWord();
  EXPECT_EQ(f.CurWord, ") \r\n");
  EXPECT_EQ(f.ParenBreakAdded, 1);
  EXPECT_EQ(f.InParens, 0);
}

TEST(Scanner, ParenLookAheadIsLinear) {
  // Forty ")" in an object type: each looks only at the next character.
  TestFormatter f;
  f.InObjectDecl = 1;
  LoadSource(f, std::string(40, '(') + std::string(40, ')') + ";");
  const auto start = std::chrono::steady_clock::now();
  const auto words = ScanAll(f);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::string run;
  for (int i = 0; i < 40; ++i) run += "( ";
  for (int i = 0; i < 39; ++i) run += ") \r\n";
  run += ")";
  EXPECT_EQ(Join(words), Join({run, ";"}));
  EXPECT_LT(elapsed, std::chrono::seconds(2));
  // No hidden scan: one progress report per word.
  EXPECT_EQ(f.Progress, 2);
}

TEST(Scanner, ParenLookAheadChangesNoFlag) {
  TestFormatter f;
  f.InObjectDecl = 1;
  LoadSource(f, "(a) (b)");
  f.ScanWord();
  f.ScanWord();
  f.ScanWord();
  EXPECT_EQ(f.CurWord, ") \r\n");
  EXPECT_EQ(f.InParens, 0);  // the "(" after it is not taken yet
  EXPECT_EQ(f.WordInParens, 0);
  EXPECT_EQ(f.Progress, 3);
}

TEST(Scanner, ParenthesisFlags) {
  TestFormatter f;
  LoadSource(f, "f(g(x),y)");
  struct Step {
    std::string word;
    int inParens, wordInParens;
  };
  const std::vector<Step> steps = {
      {"f", 0, 0}, {"( ", 1, 0}, {"g", 1, 1}, {"( ", 1, 1}, {"x", 1, 1}, {"), ", 0, 0}, {"y", 0, 0}, {") ", 0, 0},
  };
  for (const auto& s : steps) {
    f.ScanWord();
    EXPECT_EQ(f.CurWord, s.word);
    EXPECT_EQ(f.InParens, s.inParens) << "after " << s.word;
    EXPECT_EQ(f.WordInParens, s.wordInParens) << "after " << s.word;
  }
  EXPECT_TRUE(f.AtEndOfSource());
}

TEST(Scanner, WordFieldsAfterAScan) {
  TestFormatter f;  // empty tables: every identifier is standardized
  LoadSource(f, "bEGin x");
  f.ForceSemicolon();
  f.ScanWord();
  EXPECT_EQ(f.PrevWord, ";");
  EXPECT_EQ(f.CurWord, "bEGin");
  EXPECT_EQ(f.CurWordUpper, "BEGIN");
  EXPECT_EQ(f.WordOut, "Begin");
  EXPECT_EQ(f.ReadPos, 5);
  f.ScanWord();
  EXPECT_EQ(f.PrevWord, "bEGin");
  EXPECT_EQ(f.CurWord, "x");
  EXPECT_TRUE(f.AtEndOfSource());
  f.ScanWord();  // at the end: an empty word, nothing consumed
  EXPECT_EQ(f.CurWord, "");
  EXPECT_EQ(f.WordOut, "");
  EXPECT_EQ(f.CurWordUpper, "");
  EXPECT_EQ(f.PrevWord, "x");
  EXPECT_EQ(f.ReadPos, 7);
}

TEST(Scanner, PeekWordPutsTheWordsBack) {
  TestFormatter f;
  LoadSource(f, "alpha beta (x");
  f.ScanWord();
  f.ScanWord();
  const std::string cur = f.CurWord, prev = f.PrevWord, out = f.WordOut, upper = f.CurWordUpper;
  const int32_t pos = f.ReadPos;
  EXPECT_EQ(f.PeekWord(), "( ");
  EXPECT_EQ(f.NextWordUpper, "( ");
  EXPECT_EQ(f.CurWord, cur);
  EXPECT_EQ(f.PrevWord, prev);
  EXPECT_EQ(f.WordOut, out);
  EXPECT_EQ(f.CurWordUpper, upper);
  EXPECT_EQ(f.ReadPos, pos);
  // The flags are not put back: the "(" already counts.
  EXPECT_EQ(f.InParens, 1);
  f.ScanWord();
  EXPECT_EQ(f.CurWord, "( ");
  EXPECT_EQ(f.WordInParens, 1);
  EXPECT_EQ(f.PeekChar(), 'x');
  EXPECT_EQ(f.PeekWord(), "x");
  EXPECT_EQ(f.NextWordUpper, "X");
}

TEST(Scanner, PeekAtTheEnd) {
  TestFormatter f;
  LoadSource(f, "x { c }");
  f.ScanWord();
  f.NextWordUpper = "stale";
  EXPECT_EQ(f.PeekWord(), "");
  EXPECT_EQ(f.NextWordUpper, "");
  EXPECT_EQ(f.PeekChar(), 0);
  EXPECT_EQ(f.CurWord, "x");
  EXPECT_FALSE(f.AtEndOfSource());
}

}  // namespace

namespace {

using namespace quorlin;
using namespace quorlin::test;

// Everything a scan leaves behind, for comparing two formatters.
std::string ScanState(const Formatter& f) {
  return Join({std::string(f.PrevWord), std::string(f.CurWord), std::string(f.WordOut), std::string(f.CurWordUpper),
               std::to_string(f.ReadPos), std::to_string(f.InParens), std::to_string(f.WordInParens),
               std::to_string(f.ParenBreakAdded), std::to_string(f.BreakBeforeWord),
               std::to_string(f.WordTouchesPrevious)});
}

struct LookAheadCase {
  std::string name;
  std::string source;
  // Done between the look-ahead and the scan of the same word, to both.
  std::function<void(Formatter&)> between;
};

// The scan after a look-ahead takes the word the look-ahead made, unless
// what it depends on changed: it must leave exactly what a scan without the
// look-ahead leaves.
TEST(Scanner, ScanAfterALookAheadIsTheScanWithout) {
  TempDir dir;
  const std::vector<LookAheadCase> cases = {
      {"nothing changes", "a begin;", [](Formatter&) {}},
      {"the table changes", "a begin;", [](Formatter& f) { std::swap(f.KeywordTable, f.AsmKeywordTable);
                                                              std::swap(f.KeywordCount, f.AsmKeywordCount); }},
      {"the case setting changes", "a begin;", [](Formatter& f) { f.KeywordCase = 1; }},
      {"the object flag is set", "a ) y", [](Formatter& f) { f.InObjectDecl = 1; }},
      {"the object flag is cleared", "a ) y", [](Formatter& f) { f.InObjectDecl = 0; }},
      {"the line end consumed", "a ) y", [](Formatter& f) { f.ParenBreakAdded = 0; }},
      {"parentheses opened before a close", "a ) y", [](Formatter& f) { f.InParens = 1; }},
      {"parentheses closed before an open", "a (x y", [](Formatter& f) { f.InParens = 0; f.WordInParens = 0; }},
      {"a caret after a semicolon", "a ^[ b", [](Formatter& f) { f.ForceSemicolon(); }},
      {"a caret after a word", "; ^[ b", [](Formatter& f) { f.CurWord = "x"; }},
      {"a character code after a semicolon", "a #13^[ b", [](Formatter& f) { f.ForceSemicolon(); }},
      {"the position moves", "a b c", [](Formatter& f) { f.ReadPos = 3; }},
  };
  for (const bool objectDecl : {false, true}) {
    for (const auto& c : cases) {
      TestFormatter peeked, plain;
      for (TestFormatter* f : {&peeked, &plain}) {
        LoadWords(*f, dir, {"Begin", "Y"});
        f->IdentifierCase = 2;  // "begin" outside the table
        f->InObjectDecl = objectDecl;
        LoadSource(*f, c.source);
        f->ScanWord();
      }
      peeked.PeekWord();
      peeked.PeekWord();  // a second look at the same word
      // The flags the look-ahead set are not put back: the plain scan starts from them too.
      plain.InParens = peeked.InParens;
      plain.WordInParens = peeked.WordInParens;
      plain.ParenBreakAdded = peeked.ParenBreakAdded;
      for (TestFormatter* f : {&peeked, &plain}) {
        c.between(*f);
        f->ScanWord();
      }
      EXPECT_EQ(ScanState(peeked), ScanState(plain)) << c.name << (objectDecl ? ", in an object" : "");
      for (TestFormatter* f : {&peeked, &plain}) f->ScanWord();
      EXPECT_EQ(ScanState(peeked), ScanState(plain)) << c.name << ", the word after";
    }
  }
}

}  // namespace
