// Kept comments: where the golden cases' rules meet the other layout rules,
// the output of comment-free sources, and bad input (unterminated, huge,
// nothing but comments, comments everywhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/region_marker.h"
#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;
using namespace std::string_literals;

const fs::path GoldenDir = fs::path(QUORLIN_SOURCE_DIR) / "tests" / "golden";

// The run's format loop over a source in memory, with the golden cases'
// dictionaries and both case settings unchanged; `detour` sends every write
// through the printer's detour.
std::string FormatOnce(const std::string& source, uint8_t keep, uint8_t divider, bool detour,
                       bool directiveLines = false, uint8_t dialect = DialectTp) {
  TestFormatter f;
  if (detour) f.Out.ForceDetour();
  f.Dialect = dialect;
  f.Mends.DirectiveLines = directiveLines;
  f.KeywordCase = 3;
  f.IdentifierCase = 3;
  f.ProcedureDivider = divider;
  f.KeepComments = keep;
  f.DictionaryName = (GoldenDir / "pascal_small.wrd").string();
  f.AsmDictionaryName = (GoldenDir / "asm_mov_int_push_pop.wrd").string();
  EXPECT_TRUE(f.LoadDictionary(f.DictionaryName));
  EXPECT_TRUE(f.LoadAsmDictionary());
  if (dialect != DialectTp) {
    f.ObjPasDictionaryName = QUORLIN_SOURCE_DIR "/data/OBJPAS.WRD";
    EXPECT_TRUE(f.LoadObjPasDictionary());
  }
  LoadSource(f, source);
  OutputCapture out(f);
  f.FormatSource();
  EXPECT_TRUE(f.Errors.empty());
  return out.Text();
}

// The same, checked against the detour: both give the same bytes.
std::string Format(const std::string& source, uint8_t keep, uint8_t divider = 1, uint8_t dialect = DialectTp) {
  const std::string text = FormatOnce(source, keep, divider, false, false, dialect);
  EXPECT_EQ(Visible(FormatOnce(source, keep, divider, true, false, dialect)), Visible(text))
      << "the detour, for " << source;
  return text;
}

// The same with the output buffered in blocks of the given size.
std::string FormatBuffered(const std::string& source, uint16_t bufferSize) {
  TestFormatter f;
  f.KeywordCase = 3;
  f.IdentifierCase = 3;
  f.KeepComments = 1;
  f.DictionaryName = (GoldenDir / "pascal_small.wrd").string();
  f.AsmDictionaryName = (GoldenDir / "asm_mov_int_push_pop.wrd").string();
  EXPECT_TRUE(f.LoadDictionary(f.DictionaryName));
  EXPECT_TRUE(f.LoadAsmDictionary());
  LoadSource(f, source);
  std::string text;
  StringOutput out(text, bufferSize);
  f.OutputFile = &out;
  f.FormatSource();
  out.Close();
  f.OutputFile = nullptr;
  EXPECT_TRUE(f.Errors.empty());
  return text;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') out += c;
  return out;
}

// The characters of a formatted text without its comments and blanks.
std::string Code(const std::string& s) {
  std::string code;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{' && i + 1 < s.size() && s[i + 1] != '$') {
      i = std::min(s.size(), s.find('}', i));
    } else if (s.compare(i, 2, "(*") == 0) {
      i = std::min(s.size(), s.find("*)", i + 2) + 1);
    } else if (s.compare(i, 2, "//") == 0) {
      i = std::min(s.size(), s.find('\r', i)) - 1;
    } else {
      code += s[i];
    }
  }
  return WithoutBlanks(code);
}

// A literal with NUL bytes inside.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

struct PlacementCase {
  std::string source;
  std::string output;
};

TEST(KeptComments, MeetTheOtherLayoutRules) {
  const std::vector<PlacementCase> cases = {
      // The line end after an object's ancestor list comes after the comment.
      {"TYPE T = OBJECT(TBase) { base }\nx: Byte; END;",
       "\r\nTYPE\r\n  T = \r\n    OBJECT\r\n      ( TBase ) { base }\r\n      x : Byte;\r\n    END;\r\n"},
      // A heading modifier still follows the ";" on the heading's line.
      {"PROCEDURE P; { why } FAR;", "\r\n{============================================================================}"
                                    "\r\n\r\nPROCEDURE P; { why } FAR;\r\n"},
      // The ";" dropped before a record's END leaves its comment in place.
      {"TYPE T = RECORD CASE Byte OF 0: (I: Integer); { last }\nEND;",
       "\r\nTYPE\r\n  T = \r\n    RECORD\r\n      CASE Byte OF\r\n        0 : ( I : Integer ) \r\n    { last }\r\n"
       "    END;\r\n"},
      // A comment written where the source ends inside a block.
      {"BEGIN x := 1;\n{ open block }", "\r\nBEGIN\r\n  x := 1;\r\n{ open block }"},
      // Inside parentheses a ";" keeps the line; the comment stays on it.
      {"PROCEDURE P(a: Byte; { first } b: Byte);",
       "\r\n{============================================================================}\r\n\r\n"
       "PROCEDURE P ( a : Byte; { first } b : Byte );\r\n"},
      // A "//" comment before a directive: the directive starts the next line.
      {"BEGIN x := 1 // one\n{$I+} END.", "\r\nBEGIN\r\n  x := 1 // one\r\n  {$I+}\r\nEND."},
      // The blank the variant rule writes before its line end would join
      // the text of a "//" comment.
      {"TYPE T = RECORD CASE Byte OF 0: (I: Integer) // c\n; END;",
       "\r\nTYPE\r\n  T = \r\n    RECORD\r\n      CASE Byte OF\r\n        0 : ( I : Integer ) // c\r\n"
       "    END;\r\n"},
      // A "//" comment that ends in a NUL byte still ends its line.
      {Bytes("PROGRAM P // a\0\nB."), Bytes("PROGRAM\r\n  P // a\0\r\n    B.")},
      // A comment before the first word of the source.
      {"  { start } PROGRAM P;", "{ start } PROGRAM\r\n  P;\r\n"},
      // The first plain word of a source keeps the space the rules give it.
      {"{ start }\nx := 1", "{ start }\r\n x := 1"},
      // The variant part's last word, written without its blank, is still
      // the word: its comment stays on its line.
      {"TYPE T = RECORD CASE Byte OF 0: (I: Integer) { why }\nEND;",
       "\r\nTYPE\r\n  T = \r\n    RECORD\r\n      CASE Byte OF\r\n        0 : ( I : Integer ) { why }\r\n"
       "\r\n    END;\r\n"},
      // A group under a line that a lone ";" begins takes that line's
      // indentation, on the straight path as on the detour.
      {"VAR\n  x: Byte;;\n{ under the second ; }\n\nBEGIN END.",
       "\r\nVAR\r\n  x : Byte;\r\n;\r\n{ under the second ; }\r\n\r\nBEGIN\r\nEND."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Visible(Format(c.source, 1)), Visible(c.output)) << "source: " << Visible(c.source);
}

// The line end the scan adds after an object's ancestor list, at the end of
// the ")" word or inside it (a ")" that an operator follows), is the
// printer's: the same bytes as ever, and a comment after the word goes
// before it.
TEST(KeptComments, TheLineEndInsideAWordComesAfterItsComment) {
  const std::string source = "TYPE T = OBJECT(TBase) { base }\n A: ARRAY[0..(3)] { c } OF Byte; END;";
  const std::string layout = "\r\nTYPE\r\n  T = \r\n    OBJECT\r\n      ( TBase ) %\r\n      A : ARRAY [ 0..( 3 ) \r\n]%"
                             " OF Byte;\r\n    END;\r\n";
  const auto with = [&](const char* first, const char* second) {
    std::string s = layout;
    s.replace(s.find('%'), 1, first);
    s.replace(s.find('%'), 1, second);
    return s;
  };
  EXPECT_EQ(Visible(Format(source, 0)), Visible(with("", "")));
  EXPECT_EQ(Visible(Format(source, 1)), Visible(with("{ base }", " { c }")));
}

TEST(KeptComments, SourceWithoutCommentsGivesTheClassicOutput) {
  // The spacing the rules write is held back while comments are kept; it
  // must come out the same.
  int compared = 0;
  for (const auto& e : fs::directory_iterator(GoldenDir)) {
    if (e.path().extension() != ".pas" || e.path().stem().string().starts_with("comments_")) continue;
    const std::string source = ReadFile(e.path());
    const bool hasComments = source.find("{ ") != std::string::npos || source.find("(* ") != std::string::npos ||
                             source.find("//") != std::string::npos;
    if (hasComments) continue;
    // Kept comments lay directives out as the repository forms do.
    for (uint8_t divider : {0, 1})
      EXPECT_EQ(Visible(Format(source, 1, divider)), Visible(FormatOnce(source, 0, divider, false, true))) << e.path();
    ++compared;
  }
  EXPECT_GE(compared, 20);
}

TEST(KeptComments, OutputFormattedAgainStaysTheSame) {
  for (const auto& e : fs::directory_iterator(GoldenDir)) {
    const std::string name = e.path().stem().string();
    if (e.path().extension() != ".pas" || !name.starts_with("comments_")) continue;
    const uint8_t divider = ReadFile(GoldenDir / (name + ".settings")).find("divider=0") == std::string::npos;
    const std::string once = Format(ReadFile(e.path()), 1, divider);
    EXPECT_EQ(Visible(Format(once, 1, divider)), Visible(once)) << name;
  }
}

TEST(KeptComments, UnterminatedCommentRunsToTheEnd) {
  // Nothing is written after it: it would become part of its text.
  const std::vector<PlacementCase> cases = {
      {"BEGIN x := 1; { open\n  to the end", "\r\nBEGIN\r\n  x := 1; { open\r\n  to the end"},
      {"BEGIN IF a THEN\n(* open", "\r\nBEGIN\r\n  IF a THEN\r\n    (* open"},
      {"{ only this", "{ only this"},
      {"BEGIN x := 1 (*)", "\r\nBEGIN\r\n  x := 1 (*)"},
      {"x := 1 // the last line", " x := 1 // the last line"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Visible(Format(c.source, 1)), Visible(c.output)) << "source: " << Visible(c.source);
}

TEST(KeptComments, CommentTextAtEveryLengthAndLineEnd) {
  // A comment's place does not depend on its text, so each output is that
  // of the same source with the comment "{M}", the comment's text put in:
  // its close and line ends at every place within the blocks they are
  // searched in, blanks of every width before it, at the source's end too.
  const auto crlf = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\r' && s[i] != '\n') {
        out += s[i];
        continue;
      }
      out += "\r\n";
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return out;
  };
  const auto format = [](const std::string& before, const std::string& comment, const std::string& after) {
    return Format(before + comment + after, 1);
  };
  // The column after the last line of s, tabs to multiples of eight.
  const auto column = [](std::string_view s) {
    const size_t lineEnd = s.find_last_of("\r\n");
    int c = 0;
    for (const char ch : s.substr(lineEnd == std::string_view::npos ? 0 : lineEnd + 1))
      c = ch == '\t' ? (c / 8 + 1) * 8 : c + 1;
    return c;
  };
  int checked = 0;
  for (size_t length = 0; length <= 34; ++length) {
    for (const std::string lineEnd : {"", "\n", "\r", "\r\n"}) {
      for (size_t at = 0; at <= (lineEnd.empty() ? 0 : length); ++at) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        text.insert(at, lineEnd);
        const std::string blanks(length % 19, length % 3 ? ' ' : '\t');
        const std::vector<std::pair<std::string, std::string>> frames = {
            {"x := 1;" + blanks, "\ny := 2;"},  // trailing
            {"x := 1;\n" + blanks, "\ny := 2;"},  // on its own line
            {"x := 1 ", " + y"},                 // between two words
            {"x := 1;" + blanks, ""},             // closed at the end
        };
        for (const auto& [before, after] : frames) {
          std::string expected = format(before, "{M}", after);
          const size_t m = expected.find("{M}");
          ASSERT_NE(m, std::string::npos);
          // The line after a line end moves as far right as the comment did;
          // it has no blanks to move left with.
          std::string written = crlf(text);
          const int shift = column(std::string_view(expected).substr(0, m)) - column(before);
          if (shift > 0 && !lineEnd.empty()) written.insert(written.find('\n') + 1, static_cast<size_t>(shift), ' ');
          expected.replace(m, 3, "{" + written + "}");
          ASSERT_EQ(Visible(format(before, "{" + text + "}", after)), Visible(expected))
              << "comment " << Visible(text) << " after " << Visible(before);
          ++checked;
        }
        // Unterminated, it runs to the end, line end and all.
        std::string expected = format("x := 1; ", "{M", "");
        ASSERT_TRUE(expected.ends_with("{M"));
        expected.replace(expected.size() - 2, 2, "{" + crlf(text));
        ASSERT_EQ(Visible(format("x := 1; ", "{" + text, "")), Visible(expected)) << Visible(text);
      }
    }
  }
  EXPECT_GT(checked, 2000);
}

TEST(KeptComments, OutputTheSameAtEveryBufferSize) {
  // Comments go straight into the output buffer where they fit, through
  // the general writes where they do not: the bytes are the same. Runs of
  // own-line comments, at indentations up to past sixteen; after words;
  // line ends of every kind inside; longer than the small buffers.
  std::string source = "PROGRAM P;\n{ head }\n{ second\tline }\n(* star *)\n{}\nBEGIN\n";
  std::string close;
  for (int depth = 1; depth <= 10; ++depth) {
    source += "IF a THEN BEGIN { after begin } {and more}\n  { own line " + std::to_string(depth) + " }\n";
    source += "  {two\nlines}\n{cr\rcr lf\r\nlf cr\n\rend}\n{" + std::string(40 + depth * 7, 'x') + "}\n";
    source += "x := 1;   { trailing }   {again}\n y := 2; // line\n";
    close += "END;\n";
  }
  source += close + "END.\n{ the last }\n";
  const std::string expected = FormatBuffered(source, 4096);
  // Every comment is kept, and some stand past sixteen blanks.
  EXPECT_NE(expected.find("\r\n" + std::string(22, ' ') + "{ own line 5 }"), std::string::npos) << Visible(expected);
  EXPECT_NE(expected.find("      {cr\r\n      cr lf\r\n      lf cr\r\n\r\n      end}"), std::string::npos)
      << Visible(expected);
  for (uint16_t size = 1; size <= 80; ++size)
    ASSERT_EQ(Visible(FormatBuffered(source, size)), Visible(expected)) << "buffer of " << size;
}

TEST(KeptComments, SourceOfOnlyComments) {
  EXPECT_EQ(Visible(Format("{a}\n(*b*)\r\n   //c\n{d} {e}\n\n", 1)), Visible("{a}\r\n(*b*)\r\n//c\r\n{d} {e}"));
  std::string source, expected;
  for (int i = 0; i < 50000; ++i) {
    source += "{" + std::to_string(i) + "}\n";
    expected += (i ? "\r\n{" : "{") + std::to_string(i) + "}";
  }
  EXPECT_TRUE(Format(source, 1) == expected);
}

TEST(KeptComments, CommentOfNearlyTheWholeSource) {
  // 511 KB of comment between two statements, lines of 80 characters with
  // LF line ends: written whole, the line ends as CR LF, through files.
  TempDir dir;
  std::string text;
  while (text.size() < 511 * 1024) text += std::string(79, 'a' + text.size() % 26) + "\n";
  const std::string source = "begin x := 1; {" + text + "} y := 2 end.";
  ASSERT_LE(source.size(), 524288u);
  WriteFile(dir / "in.pas", source);
  TestFormatter f;
  f.InputName = (dir / "in.pas").string();
  f.OutputName = (dir / "out.pas").string();
  f.DictionaryName = (GoldenDir / "pascal_small.wrd").string();
  f.AsmDictionaryName = (GoldenDir / "asm_mov_int_push_pop.wrd").string();
  f.KeywordCase = 3;
  f.IdentifierCase = 3;
  f.KeepComments = 1;
  f.Run();
  EXPECT_EQ(f.Aborted, 0);
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(ReadFile(f.OutputName) == "\r\nbegin\r\n  x := 1; {" + crlf + "}\r\n  y := 2\r\nend.");
}

TEST(KeptComments, CommentsBetweenEveryPairOfWords) {
  // Every kind of comment between every two words of a source that uses
  // most rules, many times over.
  const std::string words =
      "PROGRAM Demo ; VAR i , n : Integer ; PROCEDURE Show ( x : Integer ) ; FAR ; BEGIN IF x > 0 THEN "
      "WriteLn ( x ) ELSE WriteLn ( - x ) END ; BEGIN n := 0 ; FOR i := 1 TO 3 DO BEGIN n := n + i ; "
      "Show ( n ) END ; CASE n OF 1 : n := 0 ; 2 , 3 : Show ( n ) ELSE n := - 1 END ; REPEAT n := n - 1 "
      "UNTIL n <= 0 ; ASM MOV AX , 1 ; INT 21h END ; WITH p DO q := 1 ; END .";
  std::string source, plain;
  int n = 0;
  for (int copy = 0; copy < 200; ++copy) {
    for (char c : words) {
      if (c != ' ') {
        source += c;
        continue;
      }
      const std::string id = std::to_string(n++);
      switch (n % 4) {
        case 0: source += " {" + id + "} "; break;
        case 1: source += "(*" + id + "*)"; break;
        case 2: source += " //" + id + "\n"; break;
        default: source += "\n  {" + id + "}\n"; break;
      }
    }
    source += "\n";
    plain += words + "\n";
  }
  const std::string out = Format(source, 1);

  // Every comment, once and in order; a "//" comment ends its line.
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    const int kind = (i + 1) % 4;
    const std::string text = kind == 1 ? "(*" + id + "*)" : kind == 2 ? "//" + id : "{" + id + "}";
    const size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << "comment " << text << " lost or out of order";
    at = found + text.size();
    if (text[0] == '/') {
      EXPECT_TRUE(at == out.size() || out[at] == '\r') << "code after " << text;
    }
  }
  size_t written = 0;
  for (size_t i = 0; (i = out.find_first_of("{(/", i)) != std::string::npos; ++i)
    written += (out[i] == '{' && i + 1 < out.size() && out[i + 1] >= '0' && out[i + 1] <= '9') ||
               out.compare(i, 2, "(*") == 0 || out.compare(i, 2, "//") == 0;
  EXPECT_EQ(written, static_cast<size_t>(n)) << "comments written twice";
  // Without the comments the characters are those of the classic output.
  const std::string kept = Code(out), classic = Code(Format(plain, 0));
  const size_t at2 = std::mismatch(kept.begin(), kept.end(), classic.begin(), classic.end()).first - kept.begin();
  EXPECT_TRUE(kept == classic) << "first difference at " << at2 << ": " << kept.substr(at2, 40) << " | "
                               << classic.substr(at2, 40);
}

// The comments of a source as [From, To) spans, strings passed over.
struct SourceComment {
  size_t From, To;
};
std::vector<SourceComment> CommentsIn(const std::string& s) {
  std::vector<SourceComment> found;
  for (size_t i = 0; i < s.size(); ++i) {
    size_t end = 0;
    if (s[i] == '\'') {
      i = std::min(s.size(), s.find('\'', i + 1));
      continue;
    } else if (s[i] == '{') {
      end = std::min(s.size(), s.find('}', i) + 1);
    } else if (s.compare(i, 2, "(*") == 0) {
      end = std::min(s.size(), s.find("*)", i + 2) + 2);
    } else if (s.compare(i, 2, "//") == 0) {
      end = std::min(s.size(), s.find('\n', i));
    } else {
      continue;
    }
    found.push_back({i, end});
    i = end - 1;
  }
  return found;
}

// A source's region marks made ordinary comments of the same length, and back.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}
std::string Unmarked(const std::string& s) { return Replaced(s, "uorlin", "uorlix"); }
std::string Marked(const std::string& s) { return Replaced(s, "uorlix", "uorlin"); }

// Regions left alone. Their marks are recognised in each comment form and
// letter case, and nowhere else.
TEST(LeftRegions, MarksAndWhatIsNone) {
  const struct {
    const char* comment;
    RegionMark mark;
  } cases[] = {
      {"{ quorlin: off }", RegionMark::Off}, {"{quorlin:on}", RegionMark::On},
      {"(* Quorlin : OFF *)", RegionMark::Off}, {"(*QUORLIN: on*)", RegionMark::On},
      {"// quorlin: off", RegionMark::Off}, {"//quorlin:\ton  ", RegionMark::On},
      {"{ quorlin: off because }", RegionMark::None}, {"{ quorlin off }", RegionMark::None},
      {"{ quorlin: of }", RegionMark::None}, {"{ quorlinx: off }", RegionMark::None},
      {"{ quorlin: off", RegionMark::None}, {"(* quorlin: off }", RegionMark::None},
      {"{ not quorlin: off }", RegionMark::None}, {"{$quorlin: off}", RegionMark::None},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.comment) + "\0\0\0"s;
    const auto* src = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(RegionMarkAt(src, 0, static_cast<int32_t>(std::strlen(c.comment))), c.mark) << c.comment;
  }
}

// The output is the one the source would have with ordinary comments in
// place of the marks, but for the source's own bytes between an "off" mark
// and the next "on" mark (or the end): the code after a region is laid out
// as if the region had been formatted.
TEST(LeftRegions, SourceBytesStandAndTheLayoutGoesOnAsIfFormatted) {
  const std::vector<std::pair<std::string, uint8_t>> sources = {
      {"BEGIN\n  a:=1;\n  { quorlin: off }\n  b  :=  2;\n  IF b THEN   c:=3;\n  { quorlin: on }\n  d:=4\nEND.", DialectTp},
      // Across the end of a block and into the one around it.
      {"BEGIN IF x THEN\n BEGIN\n{ quorlin: off }\n y:=1;\n END;\n  z  :=  2;\n { quorlin: on }\n w:=3; END.", DialectTp},
      // Marks after code on its line.
      {"BEGIN a:=1; // quorlin: off\n b  :=  2; (* QUORLIN: ON *) c:=3 END.", DialectTp},
      // In declarations, with comments of its own, aligned by hand.
      {"CONST\n{ quorlin: off }\n  A = 1;    { one }\n  BB = 22;  { two }\n{ quorlin: on }\n  C=3;\nBEGIN END.", DialectTp},
      // In an assembler block.
      {"BEGIN ASM\n { quorlin: off }\n mov   ax,1\n { quorlin: on }\n int 21h\nEND; END.", DialectTp},
      // Left open: to the end, its last blanks and all.
      {"PROGRAM P;\nBEGIN\n  {quorlin:off}\n  x  :=  1  ;\nEND.  ", DialectTp},
      // A second "off" inside a region is part of it; the first "on" ends it.
      {"BEGIN\n{ quorlin: off }\n a  :=  1;\n{ quorlin: off }\n b  :=  2;\n{ quorlin: on }\n c:=3;\n{ quorlin: on }\n d:=4 END.", DialectTp},
      // An empty region, and a mark as the last text.
      {"BEGIN a:=1;{quorlin:off}{quorlin:on} b:=2 END. { quorlin: off }", DialectTp},
      // In the dialects: a class's members, an except part.
      {"TYPE TFoo = CLASS(TObject)\n  PRIVATE\n  { quorlin: off }\n    FA  ,  FB : Integer;\n  { quorlin: on }\n"
       "    FC:Integer;\n  PUBLIC PROCEDURE Run; VIRTUAL;\n  END;\nBEGIN END.",
       DialectObjFpc},
      {"BEGIN TRY a:=1;\n  EXCEPT\n  { quorlin: off }\n    ON E:Exception DO   b  :=  2;\n  { quorlin: on }\n"
       "  END; c:=3 END.",
       DialectDelphi},
      {"BEGIN TRY a:=1; { quorlin: off }\n  FINALLY  b  :=  2;\nEND; c:=3 END.", DialectObjFpc},
  };
  for (const auto& [source, dialect] : sources) {
    // The marks made ordinary comments of the same length.
    const std::string plainSource = Unmarked(source);
    const std::string plain = Format(plainSource, 1, 1, dialect);
    std::string expected;
    size_t plainFrom = 0, sourceFrom = 0, plainAt = 0;
    bool open = false;
    for (const SourceComment& c : CommentsIn(source)) {
      const auto* src = reinterpret_cast<const uint8_t*>(source.c_str());
      const RegionMark mark = RegionMarkAt(src, static_cast<int32_t>(c.From), static_cast<int32_t>(c.To));
      if (mark == RegionMark::None) continue;
      const size_t size = c.To - c.From;
      const size_t inPlain = plain.find(plainSource.substr(c.From, size), plainAt);
      ASSERT_NE(inPlain, std::string::npos) << source;
      plainAt = inPlain + size;
      if (mark == RegionMark::Off && !open) {
        expected += plain.substr(plainFrom, plainAt - plainFrom);
        sourceFrom = c.To;
        open = true;
      } else if (mark == RegionMark::On && open) {
        expected += source.substr(sourceFrom, c.From - sourceFrom);
        plainFrom = inPlain;
        open = false;
      }
    }
    expected += open ? source.substr(sourceFrom) : plain.substr(plainFrom);
    EXPECT_EQ(Visible(Format(source, 1, 1, dialect)), Visible(Marked(expected))) << "source: " << Visible(source);
  }
}

// What the corpus showed: a region's own columns stay, so nothing placed
// by them may move when the output is formatted again.
TEST(LeftRegions, OutputFormattedAgainStaysTheSame) {
  const std::vector<std::string> sources = {
      // The divider of the heading after an "on" mark goes after the mark.
      "FUNCTION A : Integer;\n{ quorlin: off }\n    FUNCTION T(c : Comp) : Int64;\n{ quorlin: on }\n"
      "    FUNCTION B(c: Comp) : Int64;\n",
      // Comments before the END a region begins above take no column from it.
      "BEGIN IF a THEN BEGIN b := 1;\n    { why }\n    { quorlin: off }\n   END\n  ELSE c:=2;\n{ quorlin: on }\nEND.",
      "TYPE T = RECORD a : Byte;\n  { private }\n{ quorlin: off }\n  END;\n{ quorlin: on }\nVAR x: T;\nBEGIN END.",
  };
  for (const std::string& source : sources) {
    const std::string once = Format(source, 1);
    EXPECT_EQ(Visible(Format(once, 1)), Visible(once)) << "source: " << Visible(source);
  }
}

// Marks are comments only where comments are: in a string, or with comments
// dropped, nothing is left alone.
TEST(LeftRegions, NoRegionWhereNoMarkIs) {
  const std::vector<std::string> sources = {
      "BEGIN s:='{ quorlin: off }';  a  :=  1; s:='{ quorlin: on }' END.",
      "BEGIN s:='// quorlin: off';\n  a  :=  1 END.",
      "BEGIN { quorlin: on }\n  a  :=  1 END.",
      "BEGIN { quorlin: off please }\n  a  :=  1 END.",
  };
  for (const std::string& source : sources)
    EXPECT_EQ(Visible(Format(source, 1)), Visible(Marked(Format(Unmarked(source), 1)))) << Visible(source);
  const std::string region = "BEGIN\n{ quorlin: off }\n  a  :=  1;\n{ quorlin: on }\nEND.";
  EXPECT_EQ(Visible(Format(region, 0)), Visible("\r\nBEGIN\r\n  a := 1;\r\nEND."));
}

}  // namespace
