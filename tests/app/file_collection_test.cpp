// The files a run over many names takes: directories expanded, links
// followed, each file once, errors at their place in the order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_collection.h"
#include "support/child_process.h"
#include "support/deep_tree.h"
#include "support/temp_dir.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Checks which names count as Pascal sources and which items CollectFiles makes from files,
// directories and links. The fixture builds a small tree in a temporary directory, and ExpectItems
// compares the collected list with the expected one, position by position. Errors are items in
// that same list, so their place is checked along with the files. Cases that depend on permissions
// go through CollectUnprivileged, which walks as an ordinary user even when the tests run as root.
TEST(IsPascalSourceName, ExtensionsInAnyCase) {
  const struct {
    const char* name;
    bool source;
  } cases[] = {
      {"a.pas", true},  {"A.PAS", true},  {"x.Pp", true},    {"u.inc", true}, {"p.DPR", true},
      {"p.lpr", true},  {".x.pas", true}, {"a.pas.bak", false}, {"pas", false}, {".pas", false},
      {"a.p", false},   {"a.pass", false}, {"a.", false},    {"a.pa s", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.source, IsPascalSourceName(c.name)) << c.name;
}

class CollectFilesTest : public ::testing::Test {
 protected:
  // Open to all: some walks run as another user.
  quorlin::testing::TempDir temp{0755};
  // Members are initialised in the order they are declared, so temp must stay above this line.
  const fs::path dir = temp.Path();
  // Makes missing parent directories first, so a test can name a deep path directly.
  void Touch(const std::string& name) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << "x";
  }
  std::string P(const std::string& name) const { return (dir / name).string(); }
};

struct Expected {
  std::string name;
  std::string errorPart;  // empty: a file to format
  bool note = false;      // the line is a note, not an error
};

PathNames Paths(std::vector<std::string> names, bool followLinks = false) {
  PathNames p;
  p.Names = std::move(names);
  p.FollowLinks = followLinks;
  return p;
}

// The walk with helpers reading ahead gives the items of the walk alone.
std::vector<BatchItem> Collect(PathNames paths) {
  const std::vector<BatchItem> alone = CollectFiles(paths);
  for (unsigned helpers : {1u, 3u, 8u}) {
    paths.ReadAhead = helpers;
    const std::vector<BatchItem> helped = CollectFiles(paths);
    EXPECT_EQ(alone.size(), helped.size()) << helpers << " helpers";
    for (size_t i = 0; i < std::min(alone.size(), helped.size()); ++i) {
      EXPECT_EQ(alone[i].Name, helped[i].Name) << helpers << " helpers";
      EXPECT_EQ(alone[i].Error, helped[i].Error) << alone[i].Name;
      EXPECT_EQ(alone[i].Note, helped[i].Note) << alone[i].Name;
    }
  }
  return alone;
}

void ExpectItems(const std::vector<Expected>& want, const std::vector<BatchItem>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].name, got[i].Name) << i;
    EXPECT_EQ(want[i].note, got[i].Note) << got[i].Name;
    if (want[i].errorPart.empty()) {
      EXPECT_EQ("", got[i].Error) << got[i].Name;
    } else {
      EXPECT_NE(std::string::npos, got[i].Error.find(want[i].errorPart)) << got[i].Name << ": " << got[i].Error;
    }
  }
}

TEST_F(CollectFilesTest, DirectoryStandsForItsSourcesInByteOrder) {
  for (const char* f : {"a.pas", "B.PAS", "c.txt", ".dot.pas", ".hidden/h.pas", "sub/g.pp", "sub/e.lpr",
                        "sub/d.Inc", "sub/f.dpr", "sub/deeper/z.pas", "sub.pas/in.pas"})
    Touch(f);
  fs::create_symlink("a.pas", dir / "link.pas");      // the same file again
  fs::create_symlink("nothing", dir / "dangling.pas");
  fs::create_symlink("nothing", dir / "dangling.txt");  // not a source name: not looked at
  fs::create_symlink("self.pas", dir / "self.pas");
  fs::create_symlink(".", dir / "loopdir");             // back to a directory being walked: a note
  fs::create_symlink("sub", dir / "zsub");              // a directory already walked: a note
  ASSERT_EQ(0, ::mkfifo(P("pipe.pas").c_str(), 0644));

  const std::string root = dir.string();
  ExpectItems({{root + "/.dot.pas", ""},
               {root + "/B.PAS", ""},
               {root + "/a.pas", ""},
               {root + "/dangling.pas", "inesistente"},
               {root + "/loopdir", "ciclo", true},
               {root + "/pipe.pas", "regolare"},
               {root + "/self.pas", "ciclo"},
               {root + "/sub/d.Inc", ""},
               {root + "/sub/deeper/z.pas", ""},
               {root + "/sub/e.lpr", ""},
               {root + "/sub/f.dpr", ""},
               {root + "/sub/g.pp", ""},
               {root + "/sub.pas/in.pas", ""},
               {root + "/zsub", "gi\xC3\xA0 percorsa", true}},
              Collect(Paths({root})));
}

TEST_F(CollectFilesTest, NamedFilesComeFirstAndOnce) {
  for (const char* f : {"t/a.pas", "t/b.pas", "notes.txt"}) Touch(f);
  fs::create_symlink("t/b.pas", dir / "alias");
  ExpectItems({{P("t/b.pas"), ""},
               {P("notes.txt"), ""},  // named: taken whatever its name
               {P("t/a.pas"), ""},
               {P("missing.pas"), "inesistente"},
               {P("notes.txt/x"), "cartella"}},
              Collect(Paths({P("t/b.pas"), P("notes.txt"), P("t") + "/", P("t/a.pas"), P("alias"), P("missing.pas"),
                                 P("missing.pas"), P("t"), P("notes.txt/x")})));
}

TEST_F(CollectFilesTest, NamedLinksAreFollowedOrReported) {
  Touch("real/x.pas");
  fs::create_symlink("real", dir / "dirlink");
  fs::create_symlink("gone.pas", dir / "dangling.pas");
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  ExpectItems({{P("dirlink") + "/x.pas", ""},
               {P("dangling.pas"), "collegamento simbolico"},
               {P("a"), "ciclo"}},
              Collect(Paths({P("dirlink"), P("real/x.pas"), P("dangling.pas"), P("a")})));
}

// Below a named directory a link is followed only inside it and, to a file,
// only to a source name; --follow-links takes them all. Named ones are
// always taken.
TEST_F(CollectFilesTest, LinksMetInTheWalk) {
  for (const char* f : {"outside/passwd", "outside/o.pas", "outside/only.pas", "tree/notes.txt", "tree/real.pas",
                        "tree/inner/x.pas", "tree/up/y.pas"})
    Touch(f);
  fs::create_symlink("../outside/passwd", dir / "tree/a.pas");
  fs::create_symlink("../outside/o.pas", dir / "tree/b.pas");
  fs::create_symlink("notes.txt", dir / "tree/c.pas");
  fs::create_symlink("real.pas", dir / "tree/d.pas");
  fs::create_symlink("inner", dir / "tree/in");
  fs::create_symlink("../outside", dir / "tree/sub");
  fs::create_symlink("..", dir / "tree/up/top");
  fs::create_symlink("tree", dir / "treelink");
  const std::string out = fs::canonical(dir / "outside").string();

  const struct {
    std::vector<std::string> names;
    bool follow;
    std::vector<Expected> want;
  } cases[] = {
      {{P("tree")},
       false,
       {{P("tree/a.pas"), "fuori dalla cartella, a " + out + "/passwd", true},
        {P("tree/b.pas"), "fuori dalla cartella, a " + out + "/o.pas", true},
        {P("tree/c.pas"), "nome di un sorgente Pascal, " + fs::canonical(dir / "tree/notes.txt").string(), true},
        {P("tree/d.pas"), ""},
        {P("tree/in/x.pas"), ""},
        {P("tree/sub"), "fuori dalla cartella, a " + out, true},
        {P("tree/up/top"), "ciclo", true},
        {P("tree/up/y.pas"), ""}}},
      // The named directory is where its link leads.
      {{P("treelink")},
       false,
       {{P("treelink/a.pas"), "fuori", true},
        {P("treelink/b.pas"), "fuori", true},
        {P("treelink/c.pas"), "nome", true},
        {P("treelink/d.pas"), ""},
        {P("treelink/in/x.pas"), ""},
        {P("treelink/sub"), "fuori", true},
        {P("treelink/up/top"), "ciclo", true},
        {P("treelink/up/y.pas"), ""}}},
      {{P("tree")},
       true,
       {{P("tree/a.pas"), ""},
        {P("tree/b.pas"), ""},
        {P("tree/c.pas"), ""},
        {P("tree/d.pas"), ""},
        {P("tree/in/x.pas"), ""},
        {P("tree/sub/only.pas"), ""},
        {P("tree/up/top"), "ciclo", true},
        {P("tree/up/y.pas"), ""}}},
      {{P("tree/a.pas"), P("tree/sub")}, false, {{P("tree/a.pas"), ""}, {P("tree/sub/o.pas"), ""}, {P("tree/sub/only.pas"), ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names[0] + (c.follow ? " --follow-links" : ""));
    ExpectItems(c.want, Collect(Paths(c.names, c.follow)));
  }
}

// A named directory's rules leave paths out at any depth, read ahead or not.
TEST_F(CollectFilesTest, RulesLeaveOutWhatTheyName) {
  for (const char* f : {"t/a.pas", "t/gen/b.pas", "t/sub/gen/c.pas", "t/sub/d.pas", "t/sub/skip/e.pas", "t/x.mod"})
    Touch(f);
  PathNames paths = Paths({P("t")});
  paths.RulesFor = [&](const std::string& directory) {
    EXPECT_EQ(P("t"), directory);
    return WalkRules{{"*.pas", "*.MOD"}, {"gen", "sub/skip"}};
  };
  ExpectItems({{P("t/a.pas"), ""}, {P("t/sub/d.pas"), ""}, {P("t/x.mod"), ""}}, Collect(paths));
}

// Deeper than a path can name, a directory is an error, not a silence.
TEST_F(CollectFilesTest, DirectoryBeyondThePathLimitIsAnError) {
  Touch("deep/a.pas");
  const std::vector<std::string> levels = quorlin::testing::MakeDeepTree(dir / "deep", "x");
  ASSERT_FALSE(levels.empty());
  const auto tooLong = std::find_if(levels.begin(), levels.end(), [](const std::string& p) { return p.size() >= PATH_MAX; });
  ASSERT_NE(levels.end(), tooLong);
  ExpectItems({{P("deep/a.pas"), ""}, {*tooLong, "cartella non percorsa: il suo percorso \xC3\xA8 pi\xC3\xB9 lungo"}},
              Collect(Paths({P("deep")})));
}

// Permissions do not stop root, so the walk runs as an ordinary user.
std::vector<BatchItem> CollectUnprivileged(const std::vector<std::string>& names) {
  if (::geteuid() != 0) return Collect(Paths(names));
  const quorlin::testing::ChildOutcome child = quorlin::testing::RunInChild([&](auto write) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
    PathNames paths = Paths(names);
    const std::vector<BatchItem> alone = CollectFiles(paths);
    paths.ReadAhead = 3;
    // Read ahead or not, the same lines; a difference fails the child.
    const auto line = [](const BatchItem& item) { return item.Name + '\t' + item.Error + '\n'; };
    const std::vector<BatchItem> helped = CollectFiles(paths);
    if (helped.size() != alone.size()) return 2;
    for (size_t i = 0; i < alone.size(); ++i)
      if (line(alone[i]) != line(helped[i])) return 2;
    for (const BatchItem& item : alone) write(line(item));
    return 0;
  });
  EXPECT_EQ(child.code, 0);
  const std::string& text = child.text;
  std::vector<BatchItem> items;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    const size_t tab = line.find('\t');
    items.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return items;
}

TEST_F(CollectFilesTest, UnreadableDirectoryIsOneErrorAndTheRestGoesOn) {
  // The files have to exist before the directory is locked, since nothing can be created in it by
  // an ordinary user afterwards. The locked directory then stands as a single error in its sorted
  // place, and z.pas after it is still collected.
  for (const char* f : {"a/x.pas", "b/locked/y.pas", "b/z.pas"}) Touch(f);
  ::chmod(P("b/locked").c_str(), 0);
  ExpectItems({{P("a/x.pas"), ""},
               {P("b/locked"), "cartella non leggibile (permesso negato)"},
               {P("b/z.pas"), ""}},
              CollectUnprivileged({P("a"), P("b")}));
}

// Whatever a name is, a refusal to say so is an error line: it may be a
// directory of sources.
TEST_F(CollectFilesTest, EveryNameThatCannotBeInspectedIsAnError) {
  for (const char* f : {"t/listed/y.pas", "t/listed/notes", "t/lib/z.pas", "locked/inner/w.pas"}) Touch(f);
  fs::create_symlink("../../locked/inner", dir / "t/lib/hidden");
  ::chmod(P("t/listed").c_str(), 0444);  // its names can be read, not looked at
  ::chmod(P("locked").c_str(), 0);
  ExpectItems({{P("t/lib/hidden"), "permesso negato"},
               {P("t/lib/z.pas"), ""},
               {P("t/listed/notes"), "permesso negato"},
               {P("t/listed/y.pas"), "permesso negato"}},
              CollectUnprivileged({P("t")}));
}

}  // namespace
}  // namespace quorlin
