// --diff: hunks that patch applies to give the formatted text back, in the
// form diff -u writes, and the real program's run over files and a pipe.
#include "app/unified_diff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quorlin;
using namespace quorlin::testing;

// The expected texts are exact. A side's count is left out when it is 1, and the missing line end
// is marked once under a shared last line, but only under the removed line when the second text
// has one.
TEST(UnifiedDiff, AsDiffWritesIt) {
  EXPECT_EQ("", UnifiedDiff("same\n", "same\n", "f.pas"));
  EXPECT_EQ("--- a/f.pas\n+++ b/f.pas\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n\\ No newline at end of file\n",
            UnifiedDiff("a\nb\nc", "a\nB\nc", "f.pas"));
  // Only the final line end differs.
  EXPECT_EQ("--- a/f.pas\n+++ b/f.pas\n@@ -1 +1 @@\n-x\n\\ No newline at end of file\n+x\n",
            UnifiedDiff("x", "x\n", "f.pas"));
  // Into an empty text, and from one.
  EXPECT_EQ("--- a/f.pas\n+++ b/f.pas\n@@ -0,0 +1 @@\n+x\n", UnifiedDiff("", "x\n", "f.pas"));
  // A side without lines is written as start 0, count 0.
  EXPECT_EQ("--- a/f.pas\n+++ b/f.pas\n@@ -1 +0,0 @@\n-x\n", UnifiedDiff("x\n", "", "f.pas"));
}

// Whatever the change, patch takes the diff from the first text to the second.
TEST(UnifiedDiff, PatchAppliesIt) {
  TempDir temp{0755};
  const fs::path dir = temp.Path();
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "line " + std::to_string(i) + "\r\n";
  std::string edited = longText;
  edited.replace(edited.find("line 3\r\n"), 8, "LINE 3\r\nnew\r\n");
  edited.erase(edited.find("line 30\r\n"), 9);
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\nc\n", "a\nc\n"}, {"a\nb", "a\nb\n"}, {"a\nb\n", "a\nb"}, {"", "x\ny\n"},
      {"x\ny\n", ""},          {longText, edited}, {"one\n", "two\nthree"},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before + " -> " + after);
    Spit(dir / "f.pas", before);
    Spit(dir / "change.diff", UnifiedDiff(before, after, "f.pas"));
    // -p1 strips the a/ and b/ of the headers, so patch finds f.pas in the directory it runs in. A
    // hunk that doesn't apply makes the exit status nonzero.
    ASSERT_EQ(0, std::system(("cd '" + dir.string() + "' && patch -s -p1 < change.diff").c_str()));
    EXPECT_EQ(after, Slurp(dir / "f.pas"));
  }
}

TEST(UnifiedDiff, TheProgramWritesOnlyTheDiffs) {
  TempDir temp{0755};
  const fs::path dir = temp.Path();
  const std::string source = "program p;\nbegin x:=1 end.\n";
  const std::string formatted = "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.\n";
  Spit(dir / "t/a.pas", source);
  Spit(dir / "t/b.pas", formatted);
  // Two lines become six and none is common to both, hence -1,2 +1,6 and no context lines. The
  // file already in its formatted form, t/b.pas, adds nothing.
  const std::string want = "--- a/t/a.pas\n+++ b/t/a.pas\n@@ -1,2 +1,6 @@\n-program p;\n-begin x:=1 end.\n"
                           "+PROGRAM\n+  P;\n+\n+BEGIN\n+  X := 1\n+END.\n";
  // Adding --check changes neither the output nor the exit code 4 that reports a difference.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--diff", "t"}, {"--check", "--diff", "t"}}) {
    const Result r = RunQuorlin(args, dir);
    EXPECT_EQ(4, r.code) << r.err;
    EXPECT_EQ(want, r.out);
    EXPECT_EQ("", r.err);
    // The diff goes to the output only; the file on disk keeps its old text.
    EXPECT_EQ(source, Slurp(dir / "t/a.pas"));
  }
  const Result clean = RunQuorlin({"--diff", "t/b.pas"}, dir);
  EXPECT_EQ(0, clean.code);
  EXPECT_EQ("", clean.out);
  RunOptions input;
  input.input = source;
  // The source comes through the pipe, and the name given for it appears in the headers although
  // the test never creates src/a.pas.
  const Result piped = RunQuorlin({"--diff", "-i-", "--stdin-filename=src/a.pas"}, dir, input);
  EXPECT_EQ(4, piped.code);
  EXPECT_EQ(0u, piped.out.find("--- a/src/a.pas\n+++ b/src/a.pas\n")) << piped.out;
}

}  // namespace
