// The safety check: what may differ between a source and its formatted text
// (case, blanks, line ends, ordinary comments, the one dropped ";") and what
// may not, and where the two are said to part.
#include <gtest/gtest.h>

#include <string>

#include "engine/token_check.h"
#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// The check of two texts as they are, and again after a stretch both share
// and before blanks, so that the check reaches them in its plain stride,
// sixteen bytes of each text at hand: the same verdict, lines and tokens.
TokenCheck Check(std::string_view source, std::string_view output, bool commentsKept = false,
                 bool objectPascal = false, bool nestedComments = false) {
  const TokenCheck check = CheckTokens(source, output, commentsKept, objectPascal, nestedComments);
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (source.starts_with(mark) || output.starts_with(mark)) return check;  // a mark counts at the start only
  SCOPED_TRACE(std::string(source) + " / " + std::string(output));
  // On one line, so that every line reported stays.
  const std::string tail = "\n" + std::string(40, ' ');
  const std::string ledSource = "program averylongname_1; x := $ff + @y^ {$R+} " + std::string(source) + tail;
  const std::string ledOutput = "PROGRAM AVERYLONGNAME_1;\t X := $FF + @Y^  {$R+} " + std::string(output) + tail;
  const TokenCheck led = CheckTokens(ledSource, ledOutput, commentsKept, objectPascal, nestedComments);
  EXPECT_EQ(check.Same, led.Same);
  EXPECT_EQ(check.SourceLine, led.SourceLine);
  EXPECT_EQ(check.OutputLine, led.OutputLine);
  EXPECT_EQ(check.SourceToken, led.SourceToken);
  EXPECT_EQ(check.OutputToken, led.OutputToken);
  return check;
}

TEST(CheckTokens, WhatMayAndMayNotDiffer) {
  const struct {
    const char* source;
    const char* output;
    bool same;
    int32_t sourceLine, outputLine;
  } cases[] = {
      {"program p; begin x:=1 end.", "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND.", true, 0, 0},
      {"", "", true, 0, 0},
      {"x {c} y (* d *) z // e\n w", "X Y Z W", true, 0, 0},
      {"{$I+}(*$R-*) x", "{$I+}\r\n(*$R-*)\r\nX", true, 0, 0},
      {"{$i+} x", "{$I+} X", false, 1, 1},  // a directive is kept byte for byte
      {"s := 'abc'", "S := 'ABC'", false, 1, 1},
      {"c := #$0d^m'x'", "C := #$0D^M'x'", true, 0, 0},
      {"c := 'a'#13", "C := 'a' #13", false, 1, 1},  // two constants where there was one
      {"s := 'it''s'", "S := 'it''s'", true, 0, 0},
      {"c := ^M; p^.x := q^^", "C := ^M; P^.X := Q^^", true, 0, 0},
      {"x := 1.5e-3 + $ff + 1E-5", "X := 1.5E-3 + $FF + 1E-5", true, 0, 0},
      {"x := 1E-5", "X := 1E - 5", false, 1, 1},
      {"a := b <> c", "A := B < > C", false, 1, 1},
      // The successors' two-character operators are one token: split or made
      // from two, the program reads otherwise.
      {"x := a += 1", "X := A + = 1", false, 1, 1},
      {"x -= 1", "X - = 1", false, 1, 1},
      {"x *= 2", "X * = 2", false, 1, 1},
      {"x /= 2", "X / = 2", false, 1, 1},
      {"z := a ** b", "Z := A * * B", false, 1, 1},
      {"s := a >< b", "S := A > < B", false, 1, 1},
      {"k := k << 2", "K := K < < 2", false, 1, 1},
      {"k := k >> 1", "K := K > > 1", false, 1, 1},
      {"z := a * * b", "Z := A ** B", false, 1, 1},
      {"x+=1; z:=a**-b; s:=a><b; k:=k<<2>>1", "X += 1; Z := A ** - B; S := A >< B; K := K << 2 >> 1", true, 0, 0},
      {"if a<>b then a:=b*-1 (**) else c:=(.1.)", "IF A <> B THEN A := B * - 1 ELSE C := (.1.)", true, 0, 0},
      // A byte-order mark is passed over at the start of a text alone, and
      // it makes the strings UTF-8: both texts have it there or neither.
      {"\xEF\xBB\xBFprogram p;", "\xEF\xBB\xBFPROGRAM\r\n  P;", true, 0, 0},
      {"\xEF\xBB\xBFprogram p;", " \xEF\xBB\xBFPROGRAM P;", false, 1, 1},
      {"\xEF\xBB\xBF\nx", "\xEF\xBB\xBF\r\nx\xEF\xBB\xBF", false, 2, 2},
      {"\xEF\xBB\xBFx", "X", false, 1, 1},
      {"x", "\xEF\xBB\xBFX", false, 1, 1},
      {"begin x := 1; y := 2 end", "BEGIN X := 1; END", false, 1, 1},
      {"a\nb\nc\nd", "A\r\nB\r\nX\r\nD", false, 3, 3},
      {"a\nb", "A\r\nB\r\nC", false, 2, 3},   // the output goes on: the source's last line
      {"a\nb\nc", "A\r\nB", false, 3, 2},
      {"", "x", false, 1, 1},
      // The ";" the variant rule drops, and no other.
      {"type r = record case b: boolean of true: (x: integer); end;",
       "TYPE\r\n  R = RECORD CASE B : BOOLEAN OF TRUE : (X : INTEGER) END;", true, 0, 0},
      {"type r = record x: integer; end;", "TYPE R = RECORD X : INTEGER END;", false, 1, 1},
      {"begin x := 1; end", "BEGIN X := 1 END", false, 1, 1},
      // "of object" opens no block: the variant part is still the record's.
      {"r: record p: procedure of object; case b: byte of 0: (); end;",
       "R : RECORD P : PROCEDURE OF OBJECT; CASE B : BYTE OF 0 : () END;", true, 0, 0},
      // An assembler line end ends an instruction; a ";" or a label's ":" does too.
      {"asm mov ax, 1; mov bx, 2 end", "ASM\r\n    MOV AX, 1;\r\n    MOV BX, 2\r\nEND", true, 0, 0},
      {"asm mov ax, 1 {c} mov bx, 2 end", "ASM\r\n    MOV AX, 1\r\n    MOV BX, 2\r\nEND", true, 0, 0},
      {"asm @@1: nop end", "ASM\r\n  @@1 :\r\n    NOP\r\nEND", true, 0, 0},
      {"asm\n mov ax, 1\n mov bx, 2\nend", "ASM MOV AX, 1 MOV BX, 2 END", false, 3, 1},
      {"asm mov ax, 1 mov bx, 2 end", "ASM\r\n MOV AX, 1\r\n MOV BX, 2\r\nEND", false, 1, 3},
      {"begin\n x := 1\n + 2\nend", "BEGIN X := 1 + 2 END", true, 0, 0},
      {"'open", "'open", true, 0, 0},
      {"{ open", "", true, 0, 0},
  };
  for (const auto& c : cases) {
    const TokenCheck check = Check(c.source, c.output);
    EXPECT_EQ(c.same, check.Same) << c.source;
    if (!c.same) {
      EXPECT_EQ(c.sourceLine, check.SourceLine) << c.source;
      EXPECT_EQ(c.outputLine, check.OutputLine) << c.source;
    }
  }
}

// Where the two texts go on alike token by token, the check takes them in
// stride; every way a token may end or join otherwise in one text is seen.
TEST(CheckTokens, ThePlainStrideSeesEveryPart) {
  const struct {
    const char* source;
    const char* output;
    bool same;
  } cases[] = {
      {"x := abc de;", "X := ABCDE;", false},  // a word that goes on in the output
      {"x := abcde;", "X := ABC DE;", false},
      {"x := abcdefghijklmnopqrstuvwxyz;", "X := ABCDEFGHIJKLMNOPQRSTUVWXYZ;", true},
      {"x := abcdefghijklmnopqrstuvwxyz;", "X := ABCDEFGHIJKLMNOPQRSTUVWXYY;", false},
      {"x := abcdefghijklmnop;", "X := ABCDEFGHIJKLMNOPQ;", false},
      {"x := abcdefghijklmnopqrstuvwxyzabcdef;", "X := ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF ;", true},
      {"a_b := x1;", "A\x7F" "B := X1;", false},  // "_" and digits exactly, not with the case bit
      {"a_b := x1;", "A_B := X\x11;", false},
      {"c := ^ m;", "C := ^M;", false},  // a dereference in one, a control character in the other
      {"c := ^m;", "C := ^ M;", false},
      {"p^.x := q^;", "P ^ . X := Q ^ ;", true},
      {"x := 12345.5;", "X := 12345 .5;", false},  // a fraction or an exponent goes on
      {"x := 12345 .5;", "X := 12345.5;", false},
      {"x := 1e-5;", "X := 1E -5;", false},
      {"x := $ff;", "X := $FF;", true},
      {"x := $ff;", "X := $ FF;", false},
      {"x := $ff;", "X := $FFF;", false},
      {"x := $ + 1;", "X := $+1;", true},
      {"p := @q;", "P := @ Q;", false},
      {"p := @q;", "P := @Q;", true},
      {"p := @ q;", "P := @@Q;", false},
      {"p := @abcdefghijklmnopqr;", "P := @ABCDEFGHIJKLMNOP QR;", false},  // past sixteen bytes
      {"x := $0123456789abcdef01;", "X := $0123456789ABCDEF 01;", false},
      {"x := $0123456789abcdef01;", "X := $0123456789ABCDEF01;", true},
      {"f(x);", "F(*x);", false},  // a comment opens in the output
      {"a / b;", "A // b;", false},
      {"a := b + c;", "A := B +C ;", true},
      {"a := b;", "A :=B ;", true},
      {"a := b;", "A : = B;", false},
      {"a <= b;", "A < = B;", false},
      {"{$I+} x", "{$I+}\r\nX", true},
      {"{$I+} x", "{$I-}\r\nX", false},
      {"{$I+} x", "{$I+ } X", false},
      {"{ a comment } x := y;", "X := Y;", true},
      {"x := 'abc' + y;", "X := 'abc' + Y;", true},
      {"x := 'abc' + y;", "X := 'ABC' + Y;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " / " + c.output);
    const TokenCheck check = Check(c.source, c.output);
    EXPECT_EQ(c.same, check.Same);
    if (!c.same) {
      EXPECT_EQ(1, check.SourceLine);
      EXPECT_EQ(1, check.OutputLine);
    }
  }
}

// With comments kept, each is a token of its exact text: a comment lost,
// changed, split or moved past a word is refused; only its line ends may
// change, and the layout's divider line may come or go.
TEST(CheckTokens, KeptCommentsCountByTheirText) {
  const std::string divider = "{" + std::string(76, '=') + "}";
  const struct {
    std::string source, output;
    bool same;
    int32_t sourceLine, outputLine;
  } cases[] = {
      {"x := 1; { why }\ny := 2", "X := 1; { why }\r\nY := 2", true, 0, 0},
      {"a := b { why } + c", "A := B { why } + C", true, 0, 0},
      {"{ one\n  two\r  three }\nx", "{ one\r\n  two\r\n  three }\r\nX", true, 0, 0},
      {"x // note\ny", "X // note\r\nY", true, 0, 0},
      {"(* a *) // b\n{c}", "(* a *)\r\n// b\r\n{c}", true, 0, 0},
      {"end. { after }", "END.\r\n{ after }", true, 0, 0},
      {"{ open", "{ open", true, 0, 0},
      {"{$R+} { c }", "{$R+}\r\n{ c }", true, 0, 0},
      {"x {} y } ^M", "X {} y } ^ M", false, 1, 1},  // "{}" ends at once: "}" is code, "^M" a control character
      // Blanks before a line end inside it, or ending a "//" one, may go.
      {"{ one  \t\r\n  two }\nx", "{ one\n  two }\nX", true, 0, 0},
      {"x // note  \ny", "X // note\nY", true, 0, 0},
      {"x := 1; { why }", "X := 1; { why}", false, 1, 1},                   // not before its end
      // The lines after the first move with it: blanks after a line end inside
      // it do not count, in either text.
      {"{ one \ntwo }", "{ one\n two }", true, 0, 0},
      {"  { one\n      two\n\t}\nx", "{ one\n    two\n      }\r\nX", true, 0, 0},
      {"(* one\r\ntwo *)", "(* one\r\n  \t  two *)", true, 0, 0},
      {"{ one\n  two }", "{ one\n  tw o }", false, 1, 1},               // a blank inside the line
      {"{ one\n  two }", "{ one\n  two}", false, 1, 1},                 // nor before its end
      {"{ one\n  two }", "{ one\n  Two }", false, 1, 1},                // case after the blanks
      {"{ one\n  two }", "{ one\n\n  two }", false, 1, 1},             // a line end added
      {"{ one\n  two }", "{ one  two }", false, 1, 1},                   // the line end lost
      {"{ one\n  two }", "{ one\n  }", false, 1, 1},                    // a line emptied
      {"{ one }", "{\n one }", false, 1, 1},                              // no blank to begin with
      {"\xEF\xBB\xBF{ c }\nx", "\xEF\xBB\xBF{ c }\r\nX", true, 0, 0},
      {"\xEF\xBB\xBF{ c }\nx", "\xEF\xBB\xBF { c }\r\nX", true, 0, 0},
      {"\xEF\xBB\xBF{ c }\nx", " \xEF\xBB\xBF{ c }\r\nX", false, 1, 1},
      {"x := 1; { why }\ny := 2", "X := 1;\r\nY := 2", false, 1, 2},       // lost
      {"x := 1; { why }", "X := 1; { Why }", false, 1, 1},                   // case inside
      {"x := 1; { why }", "X := 1; {  why }", false, 1, 1},                  // blank inside
      {"{a}{b} x", "{a}\r\n{b}\r\n{c}\r\nX", false, 1, 3},                  // one added
      {"{a} {b} x", "{b} {a} X", false, 1, 1},                               // order
      {"a { why } b", "A B { why }", false, 1, 1},                           // past a word
      {"x // note\ny", "X // note Y", false, 1, 1},                          // code swallowed
      {"{ one\ntwo }", "{ one two }", false, 1, 1},                          // line end lost
      {"{ one\n\ntwo }", "{ one\r\ntwo }", false, 1, 1},                    // one of two
      // The layout's divider, added before a heading or in place of an old one.
      {"procedure p; begin end;", divider + "\r\n\r\nPROCEDURE P;\r\nBEGIN\r\nEND;", true, 0, 0},
      {divider + "\nprocedure p; begin end;", "PROCEDURE P;\r\nBEGIN\r\nEND;", true, 0, 0},
      {"{" + std::string(75, '=') + "} x", "X", false, 1, 1},                // like it, but not it
      // The variant part's last ";" goes also where a comment follows it.
      {"r = record case b: byte of 0: (x: integer); { last }\n end;",
       "R = RECORD CASE B : BYTE OF 0 : (X : INTEGER) { last }\r\nEND;", true, 0, 0},
      // In an assembler block a comment still ends the instruction.
      {"asm mov ax, 1 { one } mov bx, 2 end", "ASM\r\n    MOV AX, 1 { one }\r\n    MOV BX, 2\r\nEND", true, 0, 0},
      {"asm mov ax, 1 { one } mov bx, 2 end", "ASM MOV AX, 1 { one } MOV BX, 2 END", true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TokenCheck check = Check(c.source, c.output, true);
    EXPECT_EQ(c.same, check.Same);
    if (!c.same) {
      EXPECT_EQ(c.sourceLine, check.SourceLine);
      EXPECT_EQ(c.outputLine, check.OutputLine);
    }
  }
  // Without kept comments the same lost comment passes.
  EXPECT_TRUE(Check("x := 1; { why }\ny := 2", "X := 1;\r\nY := 2").Same);
}

// What the engine makes of real sources passes; a dictionary that leaves
// the assembler's instructions out makes the layout join two of them, and
// the check sees it.
TEST(CheckTokens, EngineOutputPassesUnlessTheLayoutJoinsInstructions) {
  const std::string data = QUORLIN_SOURCE_DIR "/data/";
  const auto format = [&](const std::string& source, const std::string& asmDictionary) {
    TestFormatter f;
    f.DictionaryName = data + "TPASCAL7.WRD";
    f.AsmDictionaryName = asmDictionary;
    EXPECT_EQ(0, f.LoadWordTables());
    std::string out;
    EXPECT_EQ(0, f.FormatText(source, out));
    return out;
  };
  for (const char* name : {"/examples/demo.pas", "/tests/golden/asm_example.pas", "/tests/golden/unit_example.pas",
                           "/tests/golden/variant_record.pas", "/tests/golden/nested_variant_record.pas"}) {
    const std::string source = ReadFile(std::string(QUORLIN_SOURCE_DIR) + name);
    ASSERT_FALSE(source.empty()) << name;
    EXPECT_TRUE(Check(source, format(source, data + "BASM.WRD")).Same) << name;
  }
  const std::string source = "begin\r\n  asm\r\n    mov ax, 1\r\n    int 21h\r\n  end;\r\nend.";
  EXPECT_TRUE(Check(source, format(source, data + "BASM.WRD")).Same);
  const TokenCheck broken = Check(source, format(source, QUORLIN_SOURCE_DIR "/tests/golden/empty.wrd"));
  EXPECT_FALSE(broken.Same);
  EXPECT_EQ(4, broken.SourceLine);
}

// A refusal names the two tokens where the texts part.
TEST(CheckTokens, TheTokensThatPartAreNamed) {
  const struct {
    std::string source, output, sourceToken, outputToken;
  } cases[] = {
      {"x := a + b", "X := A - B", "+", "-"},
      {"x := 1;", "X := 1", ";", ""},
      {"x := 'it'", "X := 'It'", "'it'", "'It'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TokenCheck check = Check(c.source, c.output);
    EXPECT_FALSE(check.Same);
    EXPECT_EQ(c.sourceToken, check.SourceToken);
    EXPECT_EQ(c.outputToken, check.OutputToken);
  }
}

}  // namespace

namespace {

// A source formatted in an Object Pascal dialect with the shipped tables.
std::string FormatInDialect(const std::string& source, uint8_t dialect) {
  const std::string data = QUORLIN_SOURCE_DIR "/data/";
  TestFormatter f;
  f.DictionaryName = data + "TPASCAL7.WRD";
  f.AsmDictionaryName = data + "BASM.WRD";
  f.ObjPasDictionaryName = data + "OBJPAS.WRD";
  f.Dialect = dialect;
  f.KeywordCase = 3;
  EXPECT_EQ(0, f.LoadWordTables());
  std::string out;
  EXPECT_EQ(0, f.FormatText(source, out));
  return out;
}

}  // namespace

// The pieces the Object Pascal dialects read as one token, or as two, and
// the layout keeps so: each joined or split reads as another program, the
// check tells it, and the formatter writes it as the compiler read it.
TEST(CheckTokens, DialectPiecesNeverJoinOrSplit) {
  const struct {
    const char* source;
    const char* written;  // how the formatter writes the piece
    const char* wrong;    // a joined or split form the check refuses
  } cases[] = {
      {"x := &end;", "x := &end;", "x := & end;"},
      {"x := &begin + 1;", "x := &begin + 1;", "x := &begin+1 ;x"},
      {"x := %1010;", "x := %1010;", "x := % 1010;"},
      {"x := &17;", "x := &17;", "x := & 17;"},
      {"x := &17 - %01;", "x := &17 - %01;", "x := &1 7 - %01;"},
      {"x := l ** r;", "x := l ** r;", "x := l * * r;"},
      {"x := l * *r;", "x := l * * r;", "x := l ** r;"},
      {"x := a << 2 >> 1;", "x := a << 2 >> 1;", "x := a < < 2 >> 1;"},
      {"type T = TList<TList<Integer>>;", "T = TList<TList<Integer>>;", "T = TList<TList<Integer> >;"},
      {"type T = TList<TList<Integer> >;", "T = TList<TList<Integer> >;", "T = TList<TList<Integer>>;"},
      {"type T = TArray<Integer>;", "T = TArray<Integer>;", "T = TArray<Integer> >;"},
      {"x := a < b; y := c > d;", "x := a < b;", "x := a <> b;"},
      {"x := (a< >b);", "x := ( a < > b );", "x := ( a<> b );"},
      {"if a<>b then x;", "if a <> b then", "if a < > b then"},
      {"if a>=b then x;", "if a >= b then", "if a > = b then"},
      // No generic where a nested "<" has no name after it, nor past a close
      // inside an operator run: tight, "< =" and "< >" would join.
      {"x := s<t< >>;", "s < t < >>", "s<t <>>"},
      {"type X = E<string, Integer.>; L<s TList< = class;", "L < s TList < = class", "L <s TList <= class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string out = FormatInDialect(c.source, DialectObjFpc);
    EXPECT_TRUE(Check(c.source, out, false, true).Same) << out;
    EXPECT_NE(std::string::npos, out.find(c.written)) << out;
    EXPECT_FALSE(Check(c.written, c.wrong, false, true).Same) << c.wrong;
  }
  // In tp the prefixes are symbols of their own: "& end" is as good as "&end".
  EXPECT_TRUE(Check("x := &end;", "x := & end;").Same);
  EXPECT_FALSE(Check("x := &end;", "x := & end;", false, true).Same);
  EXPECT_TRUE(Check("x := %1010;", "x := % 1010;").Same);
}

// Free Pascal's objfpc mode nests comments of one kind, as the compiler
// here reads them; Delphi and Turbo Pascal end a comment at its first close.
TEST(CheckTokens, NestedCommentsAsObjfpcReadsThem) {
  const struct {
    const char* source;
    const char* output;
    bool sameNested, sameFlat;
  } cases[] = {
      {"{ a { b } c } x;", "x;", true, false},
      {"{ a { b } c } x;", "c } x;", false, true},
      {"(* a (* b *) c *) x;", "x;", true, false},
      {"(* a (* b *) c *) x;", "c *) x;", false, true},
      // "(*)" inside opens no level: its "*" closes the one open.
      {"(* a (*) b *) x;", "b *) x;", true, true},
      {"(* a (*(*) *) b *) x;", "b *) x;", true, false},
      // The other kind counts for nothing, a directive inside is a level.
      {"{ a (* } x;", "x;", true, true},
      {"(* a { *) x;", "x;", true, true},
      {"{ a {$define x} b } x;", "x;", true, false},
      // A directive in braces nests too, one in "(*$ *)" does not.
      {"{$note a { b} x; } y;", "{$note a { b}x;} y;", false, true},
      {"(*$note c (* d *) e *) y;", "(*$note c (* d *) e*) y;", true, true},
      // Unclosed, it runs to the end.
      {"{ a { b } x;", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " / " + c.output);
    EXPECT_EQ(c.sameNested, Check(c.source, c.output, false, true, true).Same);
    EXPECT_EQ(c.sameFlat, Check(c.source, c.output, false, true, false).Same);
  }
  // Kept, a nested comment is one token, compared by its text.
  EXPECT_TRUE(Check("{ a { b } c } x;", "{ a { b } c }\r\nX;", true, true, true).Same);
  EXPECT_FALSE(Check("{ a { b } c } x;", "{ a { b } }\r\nX;", true, true, true).Same);
}
