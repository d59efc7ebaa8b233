// quorlin.toml: its keys and their errors, where it is found, and how the
// forms beyond the classic run take it (the command line winning).
#include "app/project_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quorlin;
using namespace quorlin::testing;

// The user's own file lives where the test says, never in the real home.
class ProjectConfig : public ::testing::Test {
 protected:
  TempDir temp{0755};
  // Members are built in the order they are declared, so temp has to stay above dir, which takes
  // its path.
  const fs::path dir = temp.Path();
  // The fixture only names this directory and does not create it, so a search that reaches the
  // user's own file finds none until a test writes user-config/quorlin/quorlin.toml. TearDown
  // clears the variable, so no later test is pointed at a directory of this one.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", (dir / "user-config").c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
};

TEST_F(ProjectConfig, KeysAndTheirErrors) {
  const struct {
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {"reserved_words = \"upper\"\nidentifiers = \"unchanged\"\nindent = 4\ndivider = false\ncomments = \"drop\"\n"
       "eol = \"lf\"\ndialect = \"objfpc\"\nextensions = [\"*.pas\", \"*.MOD\"]\nexclude = [\"gen/*\"]\n",
       ""},
      {"", ""},
      {"# only a remark\n", ""},
      {"\nindent = \"four\"\n", ":2: indent: serve un numero da 0 a 255"},
      {"indent = 300\n", ":1: indent: serve un numero da 0 a 255"},
      {"reserved_words = \"capital\"\n",
       ":1: reserved_words: serve uno di \"dictionary\", \"upper\", \"lower\", \"unchanged\""},
      {"divider = \"yes\"\n", ":1: divider: serve true o false"},
      {"comments = true\n", ":1: comments: serve uno di \"drop\", \"keep\""},
      {"eol = \"cr\"\n", ":1: eol: serve \"auto\", \"lf\" o \"crlf\""},
      {"dialect = \"fpc\"\n", ":1: dialect: serve uno di \"tp\", \"objfpc\", \"delphi\", \"auto\""},
      {"exclude = \"gen/*\"\n", ":1: exclude: serve una lista di modelli (\"*.pas\")"},
      {"\n\nindnet = 2\n", ":3: indnet: chiave sconosciuta"},
      {"indent = = 2\n", ":1: non \xC3\xA8 un file TOML valido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Spit(dir / "quorlin.toml", c.text);
    // A new ConfigFile and a new error string for each row: a value or a message left from the row
    // before could otherwise pass for this row's.
    ConfigFile config;
    std::string error;
    const bool read = ReadConfigFile((dir / "quorlin.toml").string(), config, error);
    EXPECT_EQ(c.error.empty(), read) << error;
    if (!c.error.empty()) {
      // find must return 0, so the message has to begin with the full path and the expected text;
      // anything after that is left open, such as further detail on a syntax error.
      EXPECT_EQ(0u, error.find((dir / "quorlin.toml").string() + c.error)) << error;
    }
  }
  // The loop ended on a row that is not valid TOML and all rows share one file name, so the full
  // first row is written again before its values are checked.
  Spit(dir / "quorlin.toml", cases[0].text);
  ConfigFile config;
  std::string error;
  ASSERT_TRUE(ReadConfigFile((dir / "quorlin.toml").string(), config, error));
  // Choice holds positions, not words: the value is the word's place, from 0, in the list its
  // error message prints. There "upper" comes second after "dictionary" and gives 1, "unchanged"
  // gives 3, and "drop" of "drop", "keep" gives 0. The line ends have a field of their own,
  // LineEnds, which is why dialect comes right after comments at index 5.
  EXPECT_EQ(1, config.Choice[0]);  // upper
  EXPECT_EQ(3, config.Choice[1]);  // unchanged
  EXPECT_EQ(4, config.Choice[2]);
  EXPECT_EQ(0, config.Choice[3]);
  EXPECT_EQ(0, config.Choice[4]);  // drop
  EXPECT_EQ(LineEndStyle::Lf, config.LineEnds);
  EXPECT_EQ(DialectObjFpc, config.Choice[5]);
  // Patterns are kept as written and in their order; the capitals of "*.MOD" are not folded on
  // reading.
  EXPECT_EQ((std::vector<std::string>{"*.pas", "*.MOD"}), config.Extensions);
  EXPECT_EQ(std::vector<std::string>{"gen/*"}, config.Exclude);
}

// Upward from the source's directory, the first file found; a directory
// holding .git ends the search; then the user's own file.
TEST_F(ProjectConfig, FoundUpwardStoppedAtTheRepository) {
  fs::create_directories(dir / "outer/repo/.git");
  fs::create_directories(dir / "outer/repo/src/deep");
  fs::create_directories(dir / "outer/repo/lib");
  // This file lies one level above the directory with .git, as a trap for a search that climbs too
  // far.
  Spit(dir / "outer/quorlin.toml", "");
  Spit(dir / "outer/repo/src/quorlin.toml", "");
  const std::string project = (dir / "outer/repo/src/quorlin.toml").string();
  // deep has no file, so the search takes one step up to src and finds one before it reaches the
  // .git in repo. The next call starts in src itself and shows that the starting directory is
  // searched too.
  EXPECT_EQ(project, FindConfigFile((dir / "outer/repo/src/deep").string()));
  EXPECT_EQ(project, FindConfigFile((dir / "outer/repo/src").string()));
  // Above the repository's top nothing counts: not even outer's file.
  EXPECT_EQ("", FindConfigFile((dir / "outer/repo/lib").string()));
  // From here on the user's file exists. The search from lib, which came back empty before, must
  // now fall back to it, while the one from src/deep must still prefer the project's.
  Spit(dir / "user-config/quorlin/quorlin.toml", "");
  EXPECT_EQ((dir / "user-config/quorlin/quorlin.toml").string(), FindConfigFile((dir / "outer/repo/lib").string()));
  EXPECT_EQ(project, FindConfigFile((dir / "outer/repo/src/deep").string()));
  // A directory named like the file is no file.
  fs::create_directories(dir / "outer/repo/lib/quorlin.toml");
  EXPECT_EQ((dir / "user-config/quorlin/quorlin.toml").string(), FindConfigFile((dir / "outer/repo/lib").string()));
}

// Each row runs twice, on a file in place and through the streams, and both must give the same
// text. The project's file asks for lower case, an indent of 4 and no comments, so the output
// shows which settings reached the run. With -k2 and -s2 the case and the indent change but the
// comment is still dropped, since no option spoke of it.
TEST_F(ProjectConfig, TheFormsTakeItAndTheCommandLineWins) {
  const std::string source = "program p; { c }\nbegin x:=1 end.\n";
  fs::create_directories(dir / "repo/.git");
  Spit(dir / "repo/quorlin.toml", "reserved_words = \"lower\"\nindent = 4\ncomments = \"drop\"\n");
  // This file sets one key only. In the --config row the indent of 2 and the kept comment are
  // therefore defaults: a file named there stands in place of the project's and is not laid over
  // it.
  Spit(dir / "other.toml", "reserved_words = \"upper\"\n");
  const struct {
    std::vector<std::string> options;
    std::string output;
  } cases[] = {
      {{}, "program\n    P;\n\nbegin\n    X := 1\nend.\n"},
      {{"-k2", "-s2"}, "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.\n"},
      {{"-c+"}, "program\n    P; { c }\n\nbegin\n    X := 1\nend.\n"},
      {{"--config=" + (dir / "other.toml").string()}, "PROGRAM\n  P; { c }\n\nBEGIN\n  X := 1\nEND.\n"},
      {{"--no-config"}, "PROGRAM\n  P; { c }\n\nBEGIN\n  X := 1\nEND.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    // The run below rewrites this file, so each row needs the unformatted source put back;
    // otherwise it would format the output of the row before.
    Spit(dir / "repo/src/a.pas", source);
    std::vector<std::string> args = c.options;
    args.push_back("src/a.pas");
    const Result inPlace = RunQuorlin(args, dir / "repo");
    EXPECT_EQ(0, inPlace.code) << inPlace.err;
    EXPECT_EQ(c.output, Slurp(dir / "repo/src/a.pas"));
    // Standard input, its settings found from where --stdin-filename says.
    std::vector<std::string> streams = c.options;
    // This run starts in dir, above the repository, where no quorlin.toml lies. A search from the
    // working directory would miss the project's settings and the first row would come out with
    // the default case and indent.
    streams.insert(streams.end(), {"-i-", "-o-", "--stdin-filename=repo/src/a.pas"});
    RunOptions input;
    input.input = source;
    const Result piped = RunQuorlin(streams, dir, input);
    EXPECT_EQ(0, piped.code) << piped.err;
    EXPECT_EQ(c.output, piped.out);
  }
}

// A bad file is one line naming the file, its line and key; exit 2, and
// nothing is formatted, not even the files it does not cover.
TEST_F(ProjectConfig, ABadFileFormatsNothing) {
  // Unformatted on purpose: if a run wrote either file, its bytes would differ from this text.
  const std::string source = "program p; begin x:=1 end.\n";
  fs::create_directories(dir / "repo/.git");
  Spit(dir / "repo/good/a.pas", source);
  Spit(dir / "repo/bad/quorlin.toml", "indent = 2\nreserved = \"upper\"\n");
  Spit(dir / "repo/bad/b.pas", source);
  // good comes first on the command line, so a run that formatted each directory before looking at
  // the next would already have written good/a.pas when it met the error.
  const Result r = RunQuorlin({"good", "bad"}, dir / "repo");
  EXPECT_EQ(2, r.code);
  EXPECT_EQ((dir / "repo/bad/quorlin.toml").string() + ":2: reserved: chiave sconosciuta\n", r.err);
  EXPECT_EQ(source, Slurp(dir / "repo/good/a.pas"));
  EXPECT_EQ(source, Slurp(dir / "repo/bad/b.pas"));
  RunOptions input;
  input.input = source;
  // No bad/x.pas exists. The name only says where the search for settings begins, and that alone
  // must lead to the bad file and an empty output.
  const Result piped = RunQuorlin({"-i-", "-o-", "--stdin-filename=bad/x.pas"}, dir / "repo", input);
  EXPECT_EQ(2, piped.code);
  EXPECT_EQ("", piped.out);
}

// Deep in a tree, behind many files a run on all cores could have begun:
// still nothing is written, and the one line is the same.
TEST_F(ProjectConfig, ABadFileDeepInATreeFormatsNothing) {
  const std::string source = "program p; begin x:=1 end.\n";
  fs::create_directories(dir / "repo/.git");
  std::vector<fs::path> files;
  for (int d = 0; d < 20; ++d)
    for (int f = 0; f < 20; ++f) files.push_back(dir / "repo/a" / std::to_string(d) / (std::to_string(f) + ".pas"));
  // With the 400 files under a, this makes 401. It is the only one the bad settings cover, and its
  // directory sorts after all the others.
  files.push_back(dir / "repo/z/deep/er/last.pas");
  for (const fs::path& f : files) Spit(f, source);
  Spit(dir / "repo/z/deep/er/quorlin.toml", "indent = 300\n");
  // Counts every file and directory under repo, so a temporary file that a run created and did not
  // remove shows up even when all the sources are intact.
  const auto entries = [&] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir / "repo")) ++n;
    return n;
  };
  const size_t before = entries();
  // One job, a few, and one per processor.
  for (const std::vector<std::string>& jobs : {std::vector<std::string>{"--jobs=1"}, {"--jobs=4"}, {}}) {
    SCOPED_TRACE(::testing::PrintToString(jobs));
    std::vector<std::string> args = jobs;
    args.push_back(".");
    const Result r = RunQuorlin(args, dir / "repo");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ((dir / "repo/z/deep/er/quorlin.toml").string() + ":1: indent: serve un numero da 0 a 255\n", r.err);
    EXPECT_EQ("", r.out);
    // ASSERT ends the test at the first changed file. The tree is not rebuilt between job counts,
    // so going on would test the next count against files already altered.
    for (const fs::path& f : files) ASSERT_EQ(source, Slurp(f)) << f;
    EXPECT_EQ(before, entries()) << "a file left behind";
  }
}

// In a directory run every file takes the nearest file above it, the walk
// stopping at a .git, as a source named alone does; however the tree is named.
TEST_F(ProjectConfig, EveryFileOfATreeTakesTheNearestFileAbove) {
  const std::string source = "program p; begin x:=1 end.\n";
  const std::vector<std::string> files = {"a/x.pas", "a/b/c/y.pas", "a/b/c/d/z.pas", "a/b/e.pas",
                                          "sub/w.pas", "sub/deep/v.pas", "top.pas"};
  for (const char* name : {"top", "top/", "./top/a/..", "top/a/../"}) {
    SCOPED_TRACE(name);
    // Each spelling names the same directory and the run formats it in place, so the tree is built
    // anew for every one.
    fs::remove_all(dir / "top");
    fs::create_directories(dir / "top/.git");
    // A second .git inside the tree: the search from sub/w.pas must stop here and not take the
    // indent of 4 from top.
    fs::create_directories(dir / "top/sub/.git");
    Spit(dir / "top/quorlin.toml", "indent = 4\n");
    Spit(dir / "top/a/b/quorlin.toml", "reserved_words = \"lower\"\n");
    // Writing a file below this path makes quorlin.toml a directory. The search from
    // sub/deep/v.pas has to pass over it and then ends at sub's .git.
    Spit(dir / "top/sub/deep/quorlin.toml/not-a-file", "");
    for (const std::string& f : files) Spit(dir / "top" / f, source);
    const Result r = RunQuorlin({name}, dir);
    EXPECT_EQ(0, r.code) << r.err;
    for (const std::string& f : files) {
      RunOptions input;
      input.input = source;
      // The expected text is not written out but taken from the stream form, given the same file's
      // name. The test thus demands that the two ways to find settings agree for every file,
      // whatever they find.
      const Result alone = RunQuorlin({"-i-", "-o-", "--stdin-filename=top/" + f}, dir, input);
      EXPECT_EQ(alone.out, Slurp(dir / "top" / f)) << f;
    }
    // Agreement alone would also hold if both forms ignored every settings file. These two lines
    // rule that out: x.pas has the indent of 4, e.pas lower-case words, and w.pas neither.
    EXPECT_NE(Slurp(dir / "top/a/x.pas"), Slurp(dir / "top/a/b/e.pas"));
    EXPECT_NE(Slurp(dir / "top/a/x.pas"), Slurp(dir / "top/sub/w.pas"));
  }
}

// A named directory's file says which names its walk takes and leaves out.
TEST_F(ProjectConfig, ExtensionsAndExcludeShapeADirectoryRun) {
  const std::string source = "program p; begin x:=1 end.\n";
  fs::create_directories(dir / "repo/.git");
  for (const char* name : {"a.pas", "b.MOD", "c.GLO", "gen/c.pas", "x_generated.pas", "sub/gen/d.pas", "sub/e.pas",
                           "sub/skip/f.pas", "notes.txt"})
    Spit(dir / "repo" / name, source);
  // The names above try each rule. "*.mod" must take b.MOD, so letter case does not count; "gen"
  // has no slash and leaves out both gen and sub/gen; "sub/skip" names one path from the file's
  // directory.
  Spit(dir / "repo/quorlin.toml",
       "extensions = [\"*.pas\", \"*.mod\"]\nexclude = [\"gen\", \"*_generated.pas\", \"sub/skip\"]\n");
  const Result r = RunQuorlin({"--check", "."}, dir / "repo");
  EXPECT_EQ(4, r.code) << r.err;
  EXPECT_EQ("./a.pas\n./b.MOD\n./sub/e.pas\n", r.out);
  EXPECT_EQ("", r.err);
  // Without the file, the usual source names.
  const Result plain = RunQuorlin({"--check", "--no-config", "."}, dir / "repo");
  // Without the file both lists fall away: the excluded directories and x_generated.pas come back,
  // while b.MOD goes, as it was taken only through the extensions key.
  EXPECT_EQ("./a.pas\n./gen/c.pas\n./sub/e.pas\n./sub/gen/d.pas\n./sub/skip/f.pas\n./x_generated.pas\n", plain.out);
}

// One setting from each origin: the case from -k2, the indent and line ends from the file, the
// comments from neither. The option counts its choices from 1, so -k2 is "upper", the word that
// reads as 1 in Choice.
TEST_F(ProjectConfig, PrintConfigSaysWhereEachSettingComesFrom) {
  fs::create_directories(dir / "repo/.git");
  Spit(dir / "repo/quorlin.toml", "indent = 4\neol = \"crlf\"\n");
  Spit(dir / "repo/a.pas", "");
  const Result r = RunQuorlin({"--print-config", "-k2", "a.pas"}, dir / "repo");
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("# configurazione: " + (dir / "repo/quorlin.toml").string() + "\n"));
  EXPECT_NE(std::string::npos, r.out.find("reserved_words = \"upper\"  # riga di comando\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("indent = 4  # file\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("eol = \"crlf\"  # file\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("comments = \"keep\"  # predefinito\n")) << r.out;
  // The source was empty and must still be: printing the settings formats nothing.
  EXPECT_EQ("", Slurp(dir / "repo/a.pas"));
}

}  // namespace
