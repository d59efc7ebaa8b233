// The real binary with --lines and --cursor on the standard streams, and
// quorlin --lsp on a pipe, as an editor starts them.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quorlin::testing {
namespace {

const std::string Source = "program p;\nbegin\nx:=1;\n  Y := 2;\nz:=3\nend.\n";

TEST(PartRun, LinesAndCursorsOnTheStreams) {
  TempDir dir;
  std::filesystem::create_directory(dir / ".git");
  const struct {
    std::vector<std::string> Args;
    std::string Out, Err;
    int Code;
  } cases[] = {
      {{"-i-", "-o-", "--lines=3:3", "--cursor=20", "--cursor=2"},
       "program p;\nbegin\n  X := 1;\n  Y := 2;\nz:=3\nend.\n",
       "CURSOR=24\nCURSOR=2\n",
       0},
      {{"-i-", "-o-", "--lines=3:3", "--lines=5:6"},
       "program p;\nbegin\n  X := 1;\n  Y := 2;\n  Z := 3\nEND.\n",
       "",
       0},
      {{"-i-", "-o-", "--cursor=24"},
       "PROGRAM\n  P;\n\nBEGIN\n  X := 1;\n  Y := 2;\n  Z := 3\nEND.\n",
       "CURSOR=32\n",
       0},
      // Lines already formatted: nothing to change, for --check too.
      {{"-i-", "--check", "--lines=4:4"}, "", "", 0},
      {{"-i-", "--check", "--lines=3:3"}, "", "", 4},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.input = Source;
    const Result r = RunQuorlin(c.Args, dir.Path(), o);
    std::string what;
    for (const std::string& a : c.Args) what += a + " ";
    EXPECT_EQ(r.code, c.Code) << what << r.err;
    EXPECT_EQ(r.out, c.Out) << what;
    EXPECT_EQ(r.err, c.Err) << what;
  }
}

std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A Content-Length larger than its message: the messages inside it are
// read at the input's end, the last of them exit after shutdown.
TEST(ServerRun, AWrongLengthThenAWholeSession) {
  TempDir dir;
  RunOptions o;
  o.input = "Content-Length: 500\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":9," +
            Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
            Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") + Framed(R"({"jsonrpc":"2.0","method":"exit"})");
  const Result r = RunQuorlin({"--lsp"}, dir.Path(), o);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"code\":-32700"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"documentRangeFormattingProvider\":true"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":null}"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(ServerRun, TheInputsEndWithoutShutdownIsStatusOne) {
  TempDir dir;
  RunOptions o;
  o.input = Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  EXPECT_EQ(RunQuorlin({"--lsp"}, dir.Path(), o).code, 1);
  EXPECT_EQ(RunQuorlin({"--lsp", "a.pas"}, dir.Path(), o).code, 2);
}

}  // namespace
}  // namespace quorlin::testing
