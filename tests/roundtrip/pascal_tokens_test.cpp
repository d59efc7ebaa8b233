#include "pascal_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlin::roundtrip {
namespace {

// Keys of the tokens, one string, "|" between them; kinds spelled out only
// where they matter.
std::string Keys(std::string_view src) {
  std::string r;
  for (const Token& t : Tokenize(src)) {
    if (!r.empty()) r += '|';
    r += t.Key;
  }
  return r;
}

TEST(PascalTokens, TokenTable) {
  struct Case {
    const char* Source;
    const char* Keys;
  } cases[] = {
      {"if(a<>b)then x:=f(a,1.5);", "IF|(|A|<>|B|)|THEN|X|:=|F|(|A|,|1.5|)|;"},
      {"{ note }x(* more *)y // line\r\nz", "X|Y|Z"},
      {"{$I+}(*$R-*){ $I+}", "{$I+}|(*$R-*)"},
      {"{$DEFINE\r\nX}", "{$DEFINE\r\nX}"},
      {"(*)x*)y", "Y"},
      {"{ a { b } c }x", "C|}|X"},
      {"(* a } b *)x", "X"},
      {"s:='it''s';", "S|:=|'it''s'|;"},
      {"'abc'#13#10'def'", "'abc'#13#10'def'"},
      {"'abc' #13", "'abc'|#13"},
      {"#$0d^m", "#$0D^M"},
      {"'a'#13done'b'", "'a'#13|DONE|'b'"},
      {"c:=^M; c:=^[; p^.x; f(x)^[1]; a[1]^; q^^", "C|:=|^M|;|C|:=|^[|;|P|^|.|X|;|F|(|X|)|^|[|1|]|;|A|[|1|]|^|;|Q|^|^"},
      {"case c of ^C: ;", "CASE|C|OF|^C|:|;"},
      {"p: ^{$IFDEF X}T{$ENDIF}; q: ^(*c*)T;", "P|:|^|{$IFDEF X}|T|{$ENDIF}|;|Q|:|^|T|;"},
      {"1E-5 1.5e+10 $1E-5 0FFh 1..10 x.y", "1E-5|1.5E+10|$1E|-|5|0FFH|1|..|10|X|.|Y"},
      {"a< >b <= >= (. .) ..", "A|<|>|B|<=|>=|(.|.)|.."},
      {"@@Again: @Proc @ x", "@@AGAIN|:|@PROC|@|X"},
      {"x := %0101 + &17 - &begin; % 1", "X|:=|%0101|+|&17|-|&BEGIN|;|%|1"},
      {"p := @T(nil^).q", "P|:=|@T|(|NIL|^|)|.|Q"},
      {"DB \"say \"\"hi\"\"\"", "DB|\"say \"\"hi\"\"\""},
      {"'open", "'open"},
      {"{ open", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(c.Source), c.Keys) << c.Source;
}

TEST(PascalTokens, LineEndsEndAssemblerInstructions) {
  EXPECT_EQ(Keys("asm\n  mov ax, 1 {c} mov bx, 2\n  int 21h; nop\n@@1:\n  nop\nend;\nx\ny"),
            "ASM|MOV|AX|,|1|<line end>|MOV|BX|,|2|<line end>|INT|21H|;|NOP|<line end>|@@1|:|NOP|END|;|X|Y");
  struct Case {
    const char* In;
    const char* Out;
    bool Equal;
  } cases[] = {
      {"asm mov ax, 1; mov bx, 2 end", "ASM\r\n    MOV AX, 1;\r\n    MOV BX, 2\r\nEND", true},
      {"asm mov ax, 1 {c} mov bx, 2 end", "ASM\r\n    MOV AX, 1\r\n    MOV BX, 2\r\nEND", true},
      {"asm @@1: nop end", "ASM\r\n  @@1 :\r\n    NOP\r\nEND", true},
      {"asm\n pop ds\n {$IFDEF X} nop {$ENDIF}\nend", "ASM\r\n    POP DS {$IFDEF X} NOP {$ENDIF}\r\nEND", true},
      {"asm\n mov ax, 1\n movzx eax, al\nend", "ASM\r\n    MOV AX, 1 MOVZX EAX, AL\r\nEND", false},
      {"asm mov ax, 1 movzx eax, al end", "ASM\r\n    MOV AX, 1\r\n    MOVZX EAX, AL\r\nEND", false},
      {"begin\n x := 1\n + 2\nend", "BEGIN x := 1 + 2 END", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareTokens(Tokenize(c.In), Tokenize(c.Out)).Equal, c.Equal) << c.In;

  // With the instruction words given, a line lost before a word that is
  // not one of them is counted apart; one lost before MOV is not.
  const std::vector<std::string> words = {"MOV", "NOP"};
  const Difference foreign = CompareTokens(Tokenize("asm\n mov ax, 1\n movzx eax, al\nend"),
                                           Tokenize("ASM MOV AX, 1 MOVZX EAX, AL END"), &words);
  EXPECT_TRUE(foreign.Equal);
  EXPECT_EQ(foreign.ForeignBreaks, 1u);
  EXPECT_EQ(foreign.ForeignInIndex, 5u);
  EXPECT_FALSE(CompareTokens(Tokenize("asm\n nop\n mov ax, 1\nend"), Tokenize("ASM NOP MOV AX, 1 END"), &words)
                   .Equal);
  // A label without "@" is no instruction word but still begins a line.
  EXPECT_FALSE(CompareTokens(Tokenize("asm\n nop\nL1: nop\nend"), Tokenize("ASM NOP L1: NOP END"), &words).Equal);
}

TEST(PascalTokens, SuccessorTokensSplitInTurboPascal7) {
  const char* src = "x := %0101 ** &17 >< a; b += 1; &end; k := k << 2 >> 1";
  EXPECT_EQ(Keys(src), "X|:=|%0101|**|&17|><|A|;|B|+=|1|;|&END|;|K|:=|K|<<|2|>>|1");
  std::string r;
  for (const Token& t : Tokenize(src, Syntax::TurboPascal7)) r += t.Key + "|";
  EXPECT_EQ(r, "X|:=|%|0101|*|*|&|17|>|<|A|;|B|+|=|1|;|&|END|;|K|:=|K|<|<|2|>|>|1|");
  // The formatter's "% 0101" compiles no longer: a difference in the
  // successors' syntax, none in Turbo Pascal 7's.
  EXPECT_FALSE(CompareTokens(Tokenize("x := %0101;"), Tokenize("x := % 0101;")).Equal);
  EXPECT_TRUE(CompareTokens(Tokenize("x := %0101;", Syntax::TurboPascal7),
                            Tokenize("x := % 0101;", Syntax::TurboPascal7))
                  .Equal);
}

// Free Pascal's objfpc mode nests comments of one kind, a directive in
// braces too; "(*)" inside closes a level. Read flat, the rest is code.
TEST(PascalTokens, NestedCommentsAsObjfpcReadsThem) {
  const struct {
    const char* Source;
    const char* Nested;
    const char* Flat;
  } cases[] = {
      {"{ a { b } c } x", "X", "C|}|X"},
      {"(* a (* b *) c *) x", "X", "C|*|)|X"},
      {"(* a (*) b *) x", "B|*|)|X", "B|*|)|X"},
      {"{ a (* } x (* { *) y", "X|Y", "X|Y"},
      {"{$note a { b} x } y", "{$note a { b} x }|Y", "{$note a { b}|X|}|Y"},
      {"(*$note (* a *) b *) y", "(*$note (* a *)|B|*|)|Y", "(*$note (* a *)|B|*|)|Y"},
      {"{ a { b } x", "", "X"},
  };
  const auto keys = [](std::string_view src, Nesting nesting) {
    std::string r;
    for (const Token& t : Tokenize(src, Syntax::Successors, Comments::Dropped, nesting))
      r += (r.empty() ? "" : "|") + t.Key;
    return r;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys(c.Source, Nesting::Nested), c.Nested) << c.Source;
    EXPECT_EQ(keys(c.Source, Nesting::Flat), c.Flat) << c.Source;
  }
  const auto kept = Tokenize("{ a { b } c } x", Syntax::Successors, Comments::Kept, Nesting::Nested);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Raw, "{ a { b } c }");
}

TEST(PascalTokens, KindsKeepWordsAndStringsApart) {
  const auto t = Tokenize("x 'x' 1 {$X} ;");
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].Kind, TokenKind::Word);
  EXPECT_EQ(t[1].Kind, TokenKind::String);
  EXPECT_EQ(t[2].Kind, TokenKind::Number);
  EXPECT_EQ(t[3].Kind, TokenKind::Directive);
  EXPECT_EQ(t[4].Kind, TokenKind::Symbol);
  // Strings never compare without case, words always do.
  EXPECT_FALSE(CompareTokens(Tokenize("'x'"), Tokenize("'X'")).Equal);
  EXPECT_FALSE(CompareTokens(Tokenize("x"), Tokenize("'x'")).Equal);
  EXPECT_FALSE(CompareTokens(Tokenize("{$i+}"), Tokenize("{$I+}")).Equal);
}

TEST(PascalTokens, LinesCountedThroughCommentsAndStrings) {
  const auto t = Tokenize("a\n{ x\n y }b\r\n'p\nq' c");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].Line, 1u);
  EXPECT_EQ(t[1].Line, 3u);
  EXPECT_EQ(t[2].Line, 4u);
  EXPECT_EQ(t[3].Line, 5u);
}

TEST(PascalTokens, CompareAllowsCaseCommentsAndLayout) {
  const char* original =
      "program P; { first }\n"
      "var i: integer;\n"
      "begin\n"
      "  for i := 1 to $ff do (* loop *) writeln('Hi', #$0a^m);\n"
      "end.\n";
  const char* formatted =
      "PROGRAM P;\r\n\r\nVAR\r\n  I: Integer;\r\nBEGIN\r\n  FOR I := 1 TO $FF DO\r\n"
      "    Writeln ( 'Hi', #$0A^M ) ;\r\nEND.";
  const Difference d = CompareTokens(Tokenize(original), Tokenize(formatted));
  EXPECT_TRUE(d.Equal);
  EXPECT_EQ(d.DroppedSemicolons, 0u);
}

TEST(PascalTokens, CompareFindsChangedTokens) {
  struct Case {
    const char* In;
    const char* Out;
    std::size_t InIndex;
  } cases[] = {
      {"x := a + b;", "x := a - b;", 3},           // one operator changed
      {"x := a + b;", "x := a + b", 5},            // token lost at the end
      {"x := a;", "x := a;;", 4},                   // token added
      {"s := 'abc'#13;", "s := 'abc' #13;", 2},    // string split by a blank
      {"r := 1E-5;", "r := 1E - 5;", 2},           // exponent torn apart
      {"c := ^[;", "c := ^ [;", 2},                // control character torn apart
      {"if a<>b then", "if a< >b then", 2},        // operator torn apart
      {"x := y; { z := 1 }", "x := y; z := 1", 4}, // comment turned into code
      {"begin a; end", "begin a end", 2},          // ";" before a statement END is not optional
  };
  for (const Case& c : cases) {
    const Difference d = CompareTokens(Tokenize(c.In), Tokenize(c.Out));
    EXPECT_FALSE(d.Equal) << c.In << " / " << c.Out;
    EXPECT_EQ(d.InIndex, c.InIndex) << c.In << " / " << c.Out;
  }
}

TEST(PascalTokens, VariantPartSemicolonMayBeDropped) {
  const char* in =
      "type R = record\n"
      "  a: byte;\n"
      "  case b: byte of\n"
      "    0: (x: byte);\n"
      "    1: (y: record p: byte; case q: byte of 0: (z: word); end);\n"
      "end;\n"
      "begin if x then begin end; end.";
  std::string out = in;
  // Drop both variant parts' last ";".
  out.replace(out.find("(z: word);"), 10, "(z: word)");
  out.replace(out.find("end);\nend;"), 10, "end)\nend;");
  const Difference d = CompareTokens(Tokenize(in), Tokenize(out));
  EXPECT_TRUE(d.Equal) << DescribeDifference(d, Tokenize(in), in, "in", Tokenize(out), out, "out");
  EXPECT_EQ(d.DroppedSemicolons, 2u);

  // The field ";" of a record without a variant part is not optional.
  EXPECT_FALSE(CompareTokens(Tokenize("type R = record a: byte; end;"),
                             Tokenize("type R = record a: byte end;"))
                   .Equal);
  // Nor is a ";" of a CASE statement before its END.
  EXPECT_FALSE(CompareTokens(Tokenize("begin case x of 1: y; end; end."),
                             Tokenize("begin case x of 1: y end; end."))
                   .Equal);
}

std::vector<Token> Kept(std::string_view src) { return Tokenize(src, Syntax::Successors, Comments::Kept); }

TEST(PascalTokens, CommentsModeKeepsEveryCommentByItsText) {
  std::string keys;
  for (const Token& t : Kept("{ note }x(* more *)y // line\r\nz{$I+}{a\r\nb\rc\nd}(*)*)"))
    keys += t.Key + "|";
  EXPECT_EQ(keys, "{ note }|X|(* more *)|Y|// line|Z|{$I+}|{a\nb\nc\nd}|(*)*)|");
  EXPECT_EQ(Kept("{ a }")[0].Kind, TokenKind::Comment);

  struct Case {
    const char* In;
    const char* Out;
    bool Equal;
  } cases[] = {
      {"x := 1; { why }", "X := 1; { why }", true},
      {"x := 1 { a\n b }", "x := 1\r\n{ a\r\n b }", true},  // only the line ends' bytes differ
      {"x := 1 { why }", "x := 1 { Why }", false},              // a comment's letter case counts
      {"x := 1 { why }", "x := 1 {why}", false},                // and its blanks
      {"x := 1 { why }", "x := 1", false},                      // a comment lost
      {"{a} x {b}", "{b} x {a}", false},                        // comments moved past a word
      {"{a} {b} x", "{b} {a} x", false},
      {"x := 1 // why\n+ 2", "x := 1 + 2 // why", false},
      // A comment in an assembler block separates instructions as a line end does.
      {"asm mov ax, 1 {c} mov bx, 2 end", "ASM\r\n    MOV AX, 1 {c}\r\n    MOV BX, 2\r\nEND", true},
      {"asm {c}\n mov ax, 1\n {d}\n nop end", "ASM {c}\r\n    MOV AX, 1\r\n    {d}\r\n    NOP\r\nEND", true},
      {"asm mov ax, 1 {c} mov bx, 2 end", "ASM MOV AX, 1 MOV BX, 2 {c} END", false},
      // The variant part's last ";" may go with a comment after it.
      {"type t = record case b: byte of 0: (i: byte); {c}\nend;", "type t = record case b: byte of 0: (i: byte) {c} end;",
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareTokens(Kept(c.In), Kept(c.Out)).Equal, c.Equal) << c.In;
}

TEST(PascalTokens, OutputMayAddDividers) {
  const std::string divider(DividerText);
  const Difference d = CompareTokens(Kept("procedure p; begin end;"), Kept(divider + "\r\nprocedure p; begin end;"));
  EXPECT_TRUE(d.Equal);
  EXPECT_EQ(d.AddedDividers, 1u);
  // One of the input may give way to the one written before the heading,
  // after the comments above it.
  const Difference moved = CompareTokens(Kept("x; {a}\n" + divider + "\n{b}\nprocedure p;"),
                                         Kept("x;\r\n" + divider + "\r\n{a}\r\n{b}\r\nprocedure p;"));
  EXPECT_TRUE(moved.Equal);
  EXPECT_EQ(moved.AddedDividers, 1u);
  EXPECT_EQ(moved.ReplacedDividers, 1u);
  // Any other comment text is kept.
  EXPECT_FALSE(CompareTokens(Kept("procedure p;"), Kept("{=}\r\nprocedure p;")).Equal);
  EXPECT_FALSE(CompareTokens(Kept("{=}\nprocedure p;"), Kept("procedure p;")).Equal);
}

TEST(PascalTokens, DescribeShowsBothSides) {
  const std::string in = "begin\n  x := 1;\nend.";
  const std::string out = "BEGIN\r\n  X := 2;\r\nEND.";
  const auto a = Tokenize(in), b = Tokenize(out);
  const Difference d = CompareTokens(a, b);
  ASSERT_FALSE(d.Equal);
  const std::string text = DescribeDifference(d, a, in, "IN", b, out, "OUT");
  EXPECT_NE(text.find("IN:2:"), std::string::npos) << text;
  EXPECT_NE(text.find("OUT:2:"), std::string::npos) << text;
  EXPECT_NE(text.find(">>1<<"), std::string::npos) << text;
  EXPECT_NE(text.find(">>2<<"), std::string::npos) << text;
  EXPECT_NE(text.find("line:   X := 2;"), std::string::npos) << text;
}

}  // namespace
}  // namespace quorlin::roundtrip
