// A directory formatted in place as a script runs it: the symbolic links met
// below it, loops of directories, and a tree deeper than a path can name.
#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/deep_tree.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using namespace quorlin::testing;

// Unformatted and without a line end, so comparing whole contents tells a file left alone (still
// this text) from one the program rewrote (the text of Formatted).
const std::string Program = "program p; begin x:=1 end.";
// In place, the source's own line ends: LF where it has none.
const std::string Formatted = "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.";

class TreeWalk : public ::testing::Test {
 protected:
  // Declared before dir because members are initialised in order and dir is read from it.
  TempDir temp;
  const fs::path dir = temp.Path();

  // tree/own.pas and outside files that links below tree lead to.
  void LinkedTree() {
    Spit(dir / "tree/own.pas", Program);
    // Pascal text under a name that is not a Pascal source's: c.pas leads here, so its target
    // stays inside the tree and only the name can rule it out.
    Spit(dir / "tree/notes.txt", Program);
    for (const char* f : {"passwd", "bashrc", "o.pas"}) Spit(dir / "outside" / f, Program);
    // A relative target is resolved from the directory holding the link, so "../outside" seen from
    // tree is dir/outside.
    fs::create_symlink("../outside/passwd", dir / "tree/a.pas");
    fs::create_symlink("../outside/bashrc", dir / "tree/b.pas");
    fs::create_symlink("notes.txt", dir / "tree/c.pas");
    fs::create_symlink("../outside", dir / "tree/sub");
  }
  // The messages give the resolved path, hence canonical, which throws if the file does not exist:
  // call LinkedTree first. An empty name gives the outside directory itself.
  std::string Outside(const char* name) const { return fs::canonical(dir / "outside" / name).string(); }
};

TEST_F(TreeWalk, LinksOutOfTheTreeOrToOtherNamesAreNamedAndLeftAlone) {
  LinkedTree();
  const Result r = RunQuorlin({"tree"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  // The whole error text is compared, so the order of the notes, by name, is checked too.
  EXPECT_EQ("tree/a.pas: collegamento non seguito: porta fuori dalla cartella, a " + Outside("passwd") + "\n" +
                "tree/b.pas: collegamento non seguito: porta fuori dalla cartella, a " + Outside("bashrc") + "\n" +
                "tree/c.pas: collegamento non seguito: porta a un file che non ha il nome di un sorgente Pascal, " +
                fs::canonical(dir / "tree/notes.txt").string() + "\n" +
                "tree/sub: collegamento non seguito: porta fuori dalla cartella, a " + Outside("") + "\n",
            r.err);
  EXPECT_EQ(Formatted, Slurp(dir / "tree/own.pas"));
  // o.pas could be reached only through the directory link tree/sub; the other two have their own
  // file links.
  for (const char* f : {"passwd", "bashrc", "o.pas"}) EXPECT_EQ(Program, Slurp(dir / "outside" / f)) << f;
  EXPECT_EQ(Program, Slurp(dir / "tree/notes.txt"));

  // A file named on the command line is taken, link or not.
  const Result named = RunQuorlin({"tree/a.pas"}, dir);
  EXPECT_EQ(0, named.code) << named.err;
  EXPECT_EQ(Formatted, Slurp(dir / "outside/passwd"));
}

TEST_F(TreeWalk, FollowLinksTakesThemAll) {
  LinkedTree();
  const Result r = RunQuorlin({"--follow-links", "tree"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ("", r.err);
  for (const char* f : {"passwd", "bashrc", "o.pas"}) EXPECT_EQ(Formatted, Slurp(dir / "outside" / f)) << f;
  // Here the link's own name, c.pas, is enough, although notes.txt would not be taken by itself.
  EXPECT_EQ(Formatted, Slurp(dir / "tree/notes.txt"));
  // The text was written through the link, which was not replaced by a regular file.
  EXPECT_TRUE(fs::is_symlink(dir / "tree/a.pas"));
}

TEST_F(TreeWalk, LoopsThatLeadToNoNewFileAreNotes) {
  // Already formatted, so --check has nothing to report and the links alone produce output.
  Spit(dir / "tree/own.pas", Formatted);
  Spit(dir / "tree/sub/x.pas", Formatted);
  // The three links lead to dir, above the tree; to tree, which contains the link; and to sub,
  // walked before zsub is met.
  fs::create_symlink("..", dir / "tree/parent");
  fs::create_symlink("..", dir / "tree/sub/up");
  fs::create_symlink("sub", dir / "tree/zsub");
  const Result r = RunQuorlin({"--check", "tree"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ("", r.out);
  EXPECT_EQ("tree/parent: collegamento non seguito: porta fuori dalla cartella, a " + fs::canonical(dir).string() +
                "\n"
                "tree/sub/up: ciclo non seguito: porta a una cartella che lo contiene\n"
                "tree/zsub: collegamento non seguito: porta a una cartella gi\xC3\xA0 percorsa\n",
            r.err);

  // Followed, the parent holds the tree being walked.
  const Result followed = RunQuorlin({"--check", "--follow-links", "tree"}, dir);
  EXPECT_EQ(0, followed.code) << followed.err;
  // tree/parent is now entered and the walk stops one level down, where tree turns up again. zsub
  // is still noted, since following links does not walk a directory twice.
  EXPECT_EQ("tree/parent/tree: ciclo non seguito: porta a una cartella che lo contiene\n"
            "tree/sub/up: ciclo non seguito: porta a una cartella che lo contiene\n"
            "tree/zsub: collegamento non seguito: porta a una cartella gi\xC3\xA0 percorsa\n",
            followed.err);
}

TEST_F(TreeWalk, TreeDeeperThanAPathCanNameIsAnError) {
  Spit(dir / "tree/own.pas", Formatted);
  const std::vector<std::string> levels = MakeDeepTree(dir / "tree", Program);
  ASSERT_FALSE(levels.empty());
  // As named from the working directory.
  std::vector<std::string> named;
  // Drops dir and the slash after it: with dir "/tmp/x", substr(7) leaves "tree/...".
  for (const std::string& p : levels) named.push_back(p.substr(dir.string().size() + 1));
  // PATH_MAX counts the terminating null, so a path of exactly that many characters is already too
  // long.
  const auto tooLong = std::find_if(named.begin(), named.end(), [](const std::string& p) { return p.size() >= PATH_MAX; });
  ASSERT_NE(named.end(), tooLong);

  const Result r = RunQuorlin({"--check", "tree"}, dir);
  // Unlike a link not followed, this fails the run. The error text is cut because it holds a path
  // of at least PATH_MAX characters.
  EXPECT_EQ(1, r.code) << r.err.substr(0, 200);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(*tooLong + ": cartella non percorsa: il suo percorso \xC3\xA8 pi\xC3\xB9 lungo di quanto il sistema accetti\n",
            r.err);
}

}  // namespace
