// Layout behaviour the golden cases do not reach: the variant part's last
// word, the nesting bound, words never run together, and where an assembler
// instruction may begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/char_classes.h"
#include "engine/keywords.h"
#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// The engine's memory entry, both case settings unchanged.
std::string Layout(TestFormatter& f, const std::string& source) {
  f.KeywordCase = 3;
  f.IdentifierCase = 3;
  std::string out;
  f.FormatText(source, out);
  return out;
}

std::string Layout(const std::string& source) {
  TestFormatter f;
  return Layout(f, source);
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') out += c;
  return out;
}

int CountWord(const std::string& text, const std::string& word) {
  int n = 0;
  size_t at = 0;
  while ((at = text.find(word, at)) != std::string::npos) {
    ++n;
    at += word.size();
  }
  return n;
}

struct LayoutCase {
  std::string source;
  std::string output;
};

TEST(Layout, VariantPartKeepsItsLastWord) {
  const std::string head = "\r\nTYPE\r\n  T = \r\n    RECORD\r\n      CASE Byte OF\r\n";
  const std::vector<LayoutCase> cases = {
      // A field list closed after a ";": the ")" stays. (The look-ahead over
      // ")" has cleared InParens, so that ";" ends its line.)
      {"TYPE\n  T = RECORD\n    CASE Byte OF\n      0: (R: Real; Ch: Char;)\n  END;",
       head + "        0 : ( R : Real; Ch : Char;\r\n )\r\n\r\n    END;\r\n"},
      // The ";" before the record's END is still dropped.
      {"TYPE T = RECORD CASE Byte OF 0: (I: Integer); END;", head + "        0 : ( I : Integer ) \r\n    END;\r\n"},
      // A last word without a trailing space loses no character.
      {"TYPE T = RECORD CASE Byte OF 0: (a: Byte\nEND;", head + "        0 : ( a : Byte\r\n\r\n    END;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Visible(Layout(c.source)), Visible(c.output)) << "source: " << Visible(c.source);
}

TEST(Layout, NestedVariantPartLosesNoText) {
  const std::string source =
      "TYPE\n"
      "  TEvent = RECORD\n"
      "    What: Word;\n"
      "    CASE Word OF\n"
      "      0: ();\n"
      "      1: (KeyCode: Word);\n"
      "      2: (Buttons: Byte;\n"
      "          CASE Integer OF\n"
      "            0: (InfoPtr: Pointer);\n"
      "            1: (InfoLong: Longint));\n"
      "  END;\n"
      "BEGIN\n"
      "  x := 1;\n"
      "END.";
  const std::string out = Layout(source);
  // Every word stays; at most the ";" directly before the record's END,
  // which Pascal does not need, may go.
  const std::string whole = WithoutBlanks(source);
  std::string shorter = whole;
  const size_t drop = shorter.find("));END;");
  ASSERT_NE(drop, std::string::npos);
  shorter.erase(drop + 2, 1);
  const std::string got = WithoutBlanks(out);
  EXPECT_TRUE(got == whole || got == shorter) << got << "\n" << Visible(out);
  EXPECT_EQ(CountWord(out, "BEGIN"), 1) << Visible(out);
}

TEST(Layout, RecordInsideAVariantHasItsOwnVariantPart) {
  // Its CASE stands in the outer variant's parentheses but directly in the
  // inner record: the variant-part rule lays it out.
  const std::string source =
      "TYPE M = RECORD\n"
      "  CASE Byte OF\n"
      "    0: (v: RECORD CASE Byte OF 0: (s: Word); 1: (b: Byte); END);\n"
      "    1: (w: Word);\n"
      "END;\n";
  const std::string expected =
      "\r\nTYPE\r\n  M = \r\n    RECORD\r\n      CASE Byte OF\r\n"
      "        0 : ( v :\r\n"
      "          RECORD\r\n"
      "            CASE Byte OF\r\n"
      " 0 : ( s : Word );\r\n"
      "              1 : ( b : Byte ) \r\n"
      "          END );\r\n"
      "        1 : ( w : Word ) \r\n"
      "    END;\r\n  ";
  EXPECT_EQ(Visible(Layout(source)), Visible(expected));
}

std::string NestedBegins(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "BEGIN\n";
  s += "x\n";
  for (int i = 0; i < n; ++i) s += "END;\n";
  return s;
}

TEST(Layout, NestingBoundLaysOutDeeperWordsPlainly) {
  // The 1000th nested BEGIN still opens a block; the 1001st is a plain word.
  const std::string at = Layout(NestedBegins(1000));
  EXPECT_EQ(CountWord(at, "BEGIN x"), 0);
  EXPECT_EQ(CountWord(at, "BEGIN"), 1000);
  const std::string beyond = Layout(NestedBegins(1001));
  EXPECT_EQ(CountWord(beyond, "BEGIN x"), 1);
  EXPECT_EQ(CountWord(beyond, "BEGIN"), 1001);
  EXPECT_EQ(CountWord(beyond, "END"), 1001);
}

TEST(Layout, DeepNestingNeitherCrashesNorLosesWords) {
  // As deep as a full source allows.
  const int depth = 524288 / 12;
  TestFormatter f;
  f.IndentSpaces = 1;
  const std::string out = Layout(f, NestedBegins(depth));
  EXPECT_TRUE(f.Errors.empty());
  EXPECT_EQ(CountWord(out, "BEGIN"), depth);
  EXPECT_EQ(CountWord(out, "END"), depth);
  EXPECT_EQ(CountWord(out, "x"), 1);
  std::string ifs;
  for (int i = 0; i < 524288 / 14; ++i) ifs += "IF a THEN\n";
  ifs += "x;";
  const std::string ifOut = Layout(ifs);
  EXPECT_EQ(CountWord(ifOut, "THEN"), 524288 / 14);
}

TEST(Layout, KeywordNeverRunsIntoAnOpenLine) {
  EXPECT_EQ(Visible(Layout("x UNIT y;")), Visible(" x UNIT\r\n  y;\r\n"));
  EXPECT_EQ(Visible(Layout("x PROGRAM y;")), Visible(" x PROGRAM\r\n  y;\r\n"));
}

TEST(Layout, CaretBeforeADirectiveAtColumnZero) {
  const std::vector<LayoutCase> cases = {
      {"^ {$define X}", " ^ {$define X}\r\n"},
      {"a := ^ {$R+} b", " a := ^ {$R+}\r\nb"},
      {"a := ^ (*$R+*) b", " a := ^ (*$R+*)\r\nb"},
      {"p^ {$R+}", " p^ {$R+}\r\n"},
      {"p^; {$R+}", " p^;\r\n{$R+}\r\n"},
  };
  for (const auto& c : cases) {
    TestFormatter f;
    f.IndentSpaces = 0;
    EXPECT_EQ(Visible(Layout(f, c.source)), Visible(c.output)) << "source: " << Visible(c.source);
  }
}

TEST(Layout, InstructionsBeginOnlyAtAnInstructionStart) {
  TempDir dir;
  TestFormatter f;
  WriteDictionary(dir / "asm.wrd", {"DB", "IN", "INT", "MOV", "MOVSB", "OR", "POP", "PUSH", "REP", "SBB"});
  f.AsmDictionaryName = (dir / "asm.wrd").string();
  ASSERT_TRUE(f.LoadAsmDictionary());
  const std::string source =
      "BEGIN\n"
      "ASM\n"
      "  MOV CX, A OR B\n"
      "  REP MOVSB\n"
      "  MOV AX, SBB\n"
      "L1: IN AL, DX\n"
      "  PUSH AX; POP AX { c } INT 21h\n"
      "  DB 'abc'#13#10'def'\n"
      "  DB \"say \"\"hi\"\"\"\n"
      "@@x: MOV AX, 1\n"
      "END;\n"
      "END.";
  const std::string expected =
      "\r\nBEGIN\r\n"
      "  ASM\r\n"
      "      MOV CX, A OR B\r\n"
      "      REP MOVSB\r\n"
      "      MOV AX, SBB\r\n"
      "    L1 :\r\n"
      "      IN AL, DX\r\n"
      "      PUSH AX;\r\n"
      "      POP AX\r\n"
      "      INT 21h\r\n"
      "      DB 'abc'#13#10'def'\r\n"
      "      DB \"say \"\"hi\"\"\"\r\n"
      "    @@x :\r\n"
      "      MOV AX, 1\r\n"
      "  END;\r\n"
      "END.";
  EXPECT_EQ(Visible(Layout(f, source)), Visible(expected));
}

TEST(Layout, AssemblerTableIsCurrentOnlyInsideTheBlock) {
  TempDir dir;
  TestFormatter f;
  LoadWords(f, dir, {"ASM", "BEGIN", "END", "MOV"}, "pascal.wrd");
  WriteDictionary(dir / "asm.wrd", {"mov"});
  f.AsmDictionaryName = (dir / "asm.wrd").string();
  ASSERT_TRUE(f.LoadAsmDictionary());
  WordTable* const pascal = f.KeywordTable;
  f.KeywordCase = 0;
  f.IdentifierCase = 1;
  LoadSource(f, "BEGIN ASM MOV ax, 1 END; mov := 1; END.");
  OutputCapture out(f);
  while (!f.AtEndOfSource()) {
    f.ScanWord();
    f.DispatchWord();
  }
  // Inside: the assembler spelling; the END there is no assembler word.
  EXPECT_EQ(Visible(out.Text()), Visible("\r\nBEGIN\r\n  ASM\r\n      mov AX, 1\r\n  END;\r\n  MOV := 1;\r\nEND."));
  EXPECT_EQ(f.KeywordTable, pascal);
  EXPECT_EQ(f.KeywordCount, 4);
}

// Every heading modifier, in tp and in the dialects, stays on its
// heading's line after the ";", in any case; a name one letter longer or
// shorter, which shares its first letter, starts a line of its own.
TEST(Layout, EveryHeadingModifierStaysOnItsHeadingsLine) {
  std::vector<std::pair<std::string, uint8_t>> modifiers;
  for (size_t n = 0; n <= KeywordIndex::MaxLength; ++n)
    for (int letter = 0; letter < 26; ++letter)
      for (const KeywordIndex::Candidate& c : Keywords.Slots[n][letter].Entries)
        if (IsHeadingModifier(c.Kind)) {
          std::string word(reinterpret_cast<const char*>(&c.Lo), std::min<size_t>(n, 8));
          if (n > 8) word.append(reinterpret_cast<const char*>(&c.Hi), n - 8);
          modifiers.emplace_back(word, DialectTp);
        }
  for (int i = 0; i < DialectKeywordCount; ++i)
    if (IsHeadingModifier(ClassifyDialectKeyword(DialectKeyword(i))))
      modifiers.emplace_back(std::string(DialectKeyword(i)), DialectObjFpc);
  ASSERT_GT(modifiers.size(), 10u);
  for (const auto& [upper, dialect] : modifiers) {
    for (const std::string& word : {LowerCaseAscii(upper), upper.substr(0, 1) + LowerCaseAscii(upper.substr(1))}) {
      TestFormatter f;
      f.Dialect = dialect;
      const std::string out = Layout(f, "unit u; interface procedure p;\r\n    " + word + "; implementation end.");
      EXPECT_NE(out.find("procedure p; " + word + ";"), std::string::npos) << Visible(out);
      for (const std::string& other : {word + "x", word.substr(0, word.size() - 1)}) {
        TestFormatter g;
        g.Dialect = dialect;
        const std::string apart = Layout(g, "unit u; interface procedure p; " + other + "; implementation end.");
        EXPECT_EQ(apart.find("procedure p; " + other), std::string::npos) << Visible(apart);
      }
    }
  }
}

}  // namespace
