// The files a run over many names takes: directories expanded, links
// followed, each file once, errors at their place in the order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_collection.h"
#include "support/child_process.h"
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
};

// A file must have an exactly empty error, while for a failure a telling part of the message is
// enough, so its wording can change around that part.
void ExpectItems(const std::vector<Expected>& want, const std::vector<BatchItem>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].name, got[i].Name) << i;
    if (want[i].errorPart.empty()) {
      EXPECT_EQ("", got[i].Error) << got[i].Name;
    } else {
      EXPECT_NE(std::string::npos, got[i].Error.find(want[i].errorPart)) << got[i].Name << ": " << got[i].Error;
    }
  }
}

// Entries are sorted by byte within each directory: "." comes before "B", and "B" before "a". The
// sort is by entry name, not by whole path, so "sub" and its contents come before "sub.pas"
// although "/" sorts after ".". A hidden directory is not entered, but a hidden file with a source
// name is taken.
TEST_F(CollectFilesTest, DirectoryStandsForItsSourcesInByteOrder) {
  for (const char* f : {"a.pas", "B.PAS", "c.txt", ".dot.pas", ".hidden/h.pas", "sub/g.pp", "sub/e.lpr",
                        "sub/d.Inc", "sub/f.dpr", "sub/deeper/z.pas", "sub.pas/in.pas"})
    Touch(f);
  fs::create_symlink("a.pas", dir / "link.pas");      // the same file again
  fs::create_symlink("nothing", dir / "dangling.pas");
  fs::create_symlink("nothing", dir / "dangling.txt");  // not a source name: not looked at
  fs::create_symlink("self.pas", dir / "self.pas");
  fs::create_symlink(".", dir / "loopdir");             // back to a directory being walked
  fs::create_symlink("sub", dir / "zsub");              // a directory already walked
  // A pipe with a source name must be reported as not a regular file.
  ASSERT_EQ(0, ::mkfifo(P("pipe.pas").c_str(), 0644));

  const std::string root = dir.string();
  ExpectItems({{root + "/.dot.pas", ""},
               {root + "/B.PAS", ""},
               {root + "/a.pas", ""},
               {root + "/dangling.pas", "inesistente"},
               {root + "/loopdir", "ciclo"},
               {root + "/pipe.pas", "regolare"},
               {root + "/self.pas", "ciclo"},
               {root + "/sub/d.Inc", ""},
               {root + "/sub/deeper/z.pas", ""},
               {root + "/sub/e.lpr", ""},
               {root + "/sub/f.dpr", ""},
               {root + "/sub/g.pp", ""},
               {root + "/sub.pas/in.pas", ""}},
              CollectFiles({root}));
}

// A file keeps the place where it first turns up. The directory "t" yields just a.pas because
// b.pas was named before it, and the later a.pas, the alias and the second "t" add nothing. A
// missing name is also reported once, and the trailing slash leaves no double slash in the names.
TEST_F(CollectFilesTest, NamedFilesComeFirstAndOnce) {
  for (const char* f : {"t/a.pas", "t/b.pas", "notes.txt"}) Touch(f);
  fs::create_symlink("t/b.pas", dir / "alias");
  ExpectItems({{P("t/b.pas"), ""},
               {P("notes.txt"), ""},  // named: taken whatever its name
               {P("t/a.pas"), ""},
               {P("missing.pas"), "inesistente"},
               {P("notes.txt/x"), "cartella"}},
              CollectFiles({P("t/b.pas"), P("notes.txt"), P("t") + "/", P("t/a.pas"), P("alias"), P("missing.pas"),
                            P("missing.pas"), P("t"), P("notes.txt/x")}));
}

// Files found through a directory link keep the link's path, and the real path named afterwards is
// recognised as the same file. The links a and b point at each other, which must end in an error,
// not an endless walk.
TEST_F(CollectFilesTest, NamedLinksAreFollowedOrReported) {
  Touch("real/x.pas");
  fs::create_symlink("real", dir / "dirlink");
  fs::create_symlink("gone.pas", dir / "dangling.pas");
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  ExpectItems({{P("dirlink") + "/x.pas", ""},
               {P("dangling.pas"), "collegamento simbolico"},
               {P("a"), "ciclo"}},
              CollectFiles({P("dirlink"), P("real/x.pas"), P("dangling.pas"), P("a")}));
}

// Permissions do not stop root, so the walk runs as an ordinary user.
std::vector<BatchItem> CollectUnprivileged(const std::vector<std::string>& names) {
  if (::geteuid() != 0) return CollectFiles(names);
  // Giving up root cannot be undone within a process, so it happens in a child, and the items come
  // back as text.
  const quorlin::testing::ChildOutcome child = quorlin::testing::RunInChild([&](auto write) {
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
    // One line per item, with a tab between name and error, so the names used in these tests must
    // contain neither a tab nor a newline.
    for (const BatchItem& item : CollectFiles(names)) write(item.Name + '\t' + item.Error + '\n');
    return 0;
  });
  EXPECT_EQ(child.code, 0);
  const std::string& text = child.text;
  std::vector<BatchItem> items;
  // Takes complete lines only; text after the last newline would be left out.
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

}  // namespace
}  // namespace quorlin
