// The bytes the repository forms write: the source's line ends and final
// line end, no blank before a line end, no blank line first, comments kept
// unless -c- is given. Every row runs through the file form, the standard
// streams and the check, which must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using namespace quorlin::testing;

struct BytesCase {
  const char* what;
  std::string source;
  std::vector<std::string> options;
  std::string output;
};

const BytesCase Cases[] = {
    {"LF with a final line end", "program p;\nbegin\n  x:=1\nend.\n", {}, "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.\n"},
    {"LF without one", "program p;\nbegin\n  x:=1\nend.", {}, "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND."},
    {"CR LF with a final line end", "program p;\r\nbegin\r\n  x:=1\r\nend.\r\n", {},
     "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND.\r\n"},
    {"CR LF without one", "program p;\r\nbegin\r\n  x:=1\r\nend.", {}, "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND."},
    {"mixed, CR LF first", "program p;\r\nbegin\n  x:=1\nend.\n", {}, "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND.\r\n"},
    {"mixed, LF first", "program p;\nbegin\r\n  x:=1\r\nend.\r\n", {}, "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.\n"},
    {"lone CR", "program p;\rbegin\r  x:=1\rend.\r", {}, "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND.\r\n"},
    {"no line end at all", "program p; begin x:=1 end.", {}, "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND."},
    {"--eol=crlf", "begin\n  x:=1\nend.\n", {"--eol=crlf"}, "BEGIN\r\n  X := 1\r\nEND.\r\n"},
    {"--eol=lf", "begin\r\n  x:=1\r\nend.\r\n", {"--eol=lf"}, "BEGIN\n  X := 1\nEND.\n"},
    {"--eol=auto", "begin\r\n  x:=1\r\nend.", {"--eol=lf", "--eol=auto"}, "BEGIN\r\n  X := 1\r\nEND."},
    // The classic layout leaves a blank after ")" before ELSE.
    {"a blank before a line end", "begin if x>0 then writeln(x,1) else y; end.\n", {},
     "BEGIN\n  IF X > 0 THEN\n    Writeln ( X, 1 )\n  ELSE\n    Y;\nEND.\n"},
    {"blanks before a line end in a comment", "{ a  \t\n b }\nbegin end.\n", {}, "{ a\n b }\nBEGIN\nEND.\n"},
    {"blank lines first and last", "\n\n  \nbegin end.\n\n\n", {}, "BEGIN\nEND.\n"},
    {"blanks after the last line end", "begin x:=1 end.  \n  ", {}, "BEGIN\n  X := 1\nEND.\n"},
    {"a byte-order mark", "\xEF\xBB\xBFprogram p;\nbegin\n  x:=1\nend.\n", {},
     "\xEF\xBB\xBFPROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.\n"},
    {"a byte-order mark, blank lines after it", "\xEF\xBB\xBF\n\n  begin end.\n", {}, "\xEF\xBB\xBF" "BEGIN\nEND.\n"},
    {"the successors' operators", "begin x+=1; y*=2 end.\n", {}, "BEGIN\n  X += 1;\n  Y *= 2\nEND.\n"},
    // An open comment's text runs to the end as the source has it.
    {"a comment left open at the end", "begin end.\n{ open  \n\n", {}, "BEGIN\nEND.\n{ open\n\n"},
    {"comments kept", "begin { c }  \r\n x:=1 end.", {}, "BEGIN { c }\r\n  X := 1\r\nEND."},
    {"comments dropped", "begin { c }  \r\n x:=1 end.", {"-c-"}, "BEGIN\r\n  X := 1\r\nEND."},
};

class RepositoryBytes : public ::testing::Test {
 protected:
  TempDir temp{0755};
  const fs::path dir = temp.Path();

  std::vector<std::string> With(std::vector<std::string> args, const BytesCase& c) {
    args.insert(args.begin(), c.options.begin(), c.options.end());
    return args;
  }
};

TEST_F(RepositoryBytes, EveryFormWritesTheSameBytes) {
  for (const BytesCase& c : Cases) {
    SCOPED_TRACE(c.what);
    Spit(dir / "a.pas", c.source);
    const Result inPlace = RunQuorlin(With({"--", "a.pas"}, c), dir);
    EXPECT_EQ(0, inPlace.code) << inPlace.err;
    EXPECT_EQ(c.output, Slurp(dir / "a.pas"));

    RunOptions input;
    input.input = c.source;
    const Result streams = RunQuorlin(With({"-i-", "-o-"}, c), dir, input);
    EXPECT_EQ(0, streams.code) << streams.err;
    EXPECT_EQ(c.output, streams.out);

    // The check names the source, and passes its own output.
    Spit(dir / "a.pas", c.source);
    EXPECT_EQ(c.source == c.output ? 0 : 4, RunQuorlin(With({"--check", "a.pas"}, c), dir).code);
    Spit(dir / "a.pas", c.output);
    EXPECT_EQ(0, RunQuorlin(With({"--check", "a.pas"}, c), dir).code);
  }
}

// An editor that ends the last line on save, or a hook that drops the blanks
// before line ends, leaves nothing for the check to name.
TEST_F(RepositoryBytes, TheCheckPassesAfterAnEditorSaves) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd == "\n" ? "LF" : "CR LF");
    const std::string source = "program p;" + lineEnd + "begin if x>0 then writeln(x) else y; end.";
    Spit(dir / "a.pas", source);
    ASSERT_EQ(0, RunQuorlin({"a.pas"}, dir).code);
    const std::string formatted = Slurp(dir / "a.pas");
    ASSERT_FALSE(formatted.ends_with(lineEnd));
    EXPECT_EQ(std::string::npos, formatted.find(" " + lineEnd));
    Spit(dir / "a.pas", formatted + lineEnd);
    EXPECT_EQ(0, RunQuorlin({"--check", "a.pas"}, dir).code);
    EXPECT_EQ(0, RunQuorlin({"a.pas"}, dir).code);
    EXPECT_EQ(formatted + lineEnd, Slurp(dir / "a.pas"));
  }
}

}  // namespace
