// The directory of a named file, walked once: which directory and leaf each
// kind of name gives, and which links the walk refuses to follow.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/parent_directory.h"
#include "support/temp_dir.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct stat StatOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

TEST(ParentDirectory, EachKindOfNameGivesTheFilesOwnDirectoryAndName) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "a") << "a";
  std::ofstream(dir / "sub" / "b") << "b";
  fs::create_symlink("a", dir / "to-a");
  fs::create_symlink("sub/b", dir / "to-b");
  fs::create_symlink("to-b", dir / "to-to-b");
  fs::create_symlink("sub/new", dir / "dangling");
  fs::create_symlink("sub", dir / "to-sub");
  fs::create_hard_link(dir / "a", dir / "hard");
  const struct stat top = StatOf(dir.Path()), sub = StatOf(dir / "sub");
  struct Case {
    std::string name;
    const struct stat* directory;
    std::string leaf;
  };
  const std::vector<Case> cases = {
      {"a", &top, "a"},
      {"./a", &top, "a"},
      {"sub/../a", &top, "a"},
      {"sub//b", &sub, "b"},
      {"to-a", &top, "a"},
      {"to-b", &sub, "b"},
      {"to-to-b", &sub, "b"},
      {"to-sub/b", &sub, "b"},
      {"dangling", &sub, "new"},
      {"hard", &top, "hard"},
      {"missing", &top, "missing"},
      {"sub", &top, "sub"},
      {"sub/", &top, "sub"},
      {"sub/..", &top, "."},
  };
  // After any name, the next is found as if alone.
  {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.Path());
    for (const Case& before : cases) {
      for (const Case& c : cases) {
        ParentDirectory found;
        ASSERT_TRUE(found.Open(before.name));
        ASSERT_TRUE(found.OpenNext(c.name)) << before.name << ", " << c.name;
        struct stat st {};
        ASSERT_EQ(::fstat(found.Fd(), &st), 0);
        EXPECT_EQ(st.st_ino, c.directory->st_ino) << before.name << ", " << c.name;
        EXPECT_EQ(found.Leaf(), c.leaf) << before.name << ", " << c.name;
        EXPECT_EQ(found.Name(), c.name);
      }
    }
    fs::current_path(cwd);
  }
  for (const Case& c : cases) {
    for (const bool absolute : {false, true}) {
      const std::string name = absolute ? (dir / c.name).string() : c.name;
      const fs::path cwd = fs::current_path();
      if (!absolute) fs::current_path(dir.Path());
      ParentDirectory found;
      const bool opened = found.Open(name);
      fs::current_path(cwd);
      ASSERT_TRUE(opened) << name << ": " << std::strerror(errno);
      struct stat st {};
      ASSERT_EQ(::fstat(found.Fd(), &st), 0);
      EXPECT_EQ(st.st_ino, c.directory->st_ino) << name;
      EXPECT_EQ(found.Leaf(), c.leaf) << name;
      EXPECT_FALSE(found.LeafFollows()) << name;
      EXPECT_EQ(found.Name(), name);
    }
  }
  ParentDirectory none;
  EXPECT_FALSE(none.Open(""));
  EXPECT_FALSE(none.Open((dir / "missing" / "a").string()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(none.Open((dir / "a" / "b").string()));
  EXPECT_EQ(errno, ENOTDIR);
}

TEST(ParentDirectory, LeafIsAndOpenLeafGoThroughTheDirectoryHeld) {
  TempDir dir;
  fs::create_directory(dir / "d");
  std::ofstream(dir / "d" / "f") << "first";
  ParentDirectory found;
  ASSERT_TRUE(found.Open((dir / "d" / "f").string()));
  const struct stat first = StatOf(dir / "d" / "f");
  EXPECT_TRUE(found.LeafIs(first.st_dev, first.st_ino));
  // The directory moves away and another takes its name: the one held is used.
  fs::rename(dir / "d", dir / "moved");
  fs::create_directory(dir / "d");
  std::ofstream(dir / "d" / "f") << "second";
  EXPECT_TRUE(found.LeafIs(first.st_dev, first.st_ino));
  const int fd = found.OpenLeaf(O_RDONLY);
  ASSERT_GE(fd, 0);
  char text[8] = {};
  EXPECT_EQ(::read(fd, text, sizeof text), 5);
  EXPECT_STREQ(text, "first");
  ::close(fd);
}

// The next name in the same directory by the same path keeps the directory
// held; a path through a link is walked again.
TEST(ParentDirectory, TheNextNameBesideKeepsTheDirectoryHeld) {
  TempDir dir;
  fs::create_directory(dir / "d");
  fs::create_symlink("d", dir / "to-d");
  const auto inodeHeld = [](const ParentDirectory& p) {
    struct stat st {};
    EXPECT_EQ(::fstat(p.Fd(), &st), 0);
    return st.st_ino;
  };
  const ino_t first = StatOf(dir / "d").st_ino;
  ParentDirectory plain, linked;
  ASSERT_TRUE(plain.Open((dir / "d" / "f").string()));
  ASSERT_TRUE(linked.Open((dir / "to-d" / "f").string()));
  fs::rename(dir / "d", dir / "moved");
  fs::create_directory(dir / "d");
  ASSERT_TRUE(plain.OpenNext((dir / "d" / "g").string()));
  EXPECT_EQ(first, inodeHeld(plain));
  EXPECT_EQ("g", plain.Leaf());
  ASSERT_TRUE(linked.OpenNext((dir / "to-d" / "g").string()));
  EXPECT_EQ(StatOf(dir / "d").st_ino, inodeHeld(linked));
  // Another directory, or a leaf that is a link now: walked as by Open.
  ASSERT_TRUE(plain.OpenNext((dir / "moved" / "g").string()));
  EXPECT_EQ(first, inodeHeld(plain));
  std::ofstream(dir / "d" / "target") << "t";
  fs::create_symlink("target", dir / "moved" / "link");
  ASSERT_TRUE(plain.OpenNext((dir / "moved" / "link").string()));
  EXPECT_EQ("target", plain.Leaf());
}

// A name the walk saw as a file is not asked again; turned into a link since,
// it is refused by the opens, never followed to what the link names.
TEST(ParentDirectory, ANameSeenPlainIsNotFollowedWhenItBecameALink) {
  TempDir dir;
  fs::create_directory(dir / "d");
  std::ofstream(dir / "d" / "f") << "f";
  std::ofstream(dir / "elsewhere") << "e";
  ParentDirectory found;
  ASSERT_TRUE(found.Open((dir / "d" / "f").string()));
  fs::create_symlink("../elsewhere", dir / "d" / "g");
  for (const bool plain : {true, false}) {
    ASSERT_TRUE(found.OpenNext((dir / "d" / "g").string(), plain)) << plain;
    const int fd = found.OpenLeaf(O_RDONLY | O_NONBLOCK);
    if (plain) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, ELOOP);
      EXPECT_EQ("g", found.Leaf());
    } else {
      // Unsaid, the link is walked as by Open: to the file it names.
      EXPECT_GE(fd, 0);
      EXPECT_EQ("elsewhere", found.Leaf());
    }
    if (fd >= 0) ::close(fd);
    ASSERT_TRUE(found.Open((dir / "d" / "f").string()));
  }
  EXPECT_EQ(std::ifstream(dir / "elsewhere").get(), 'e');
}

// Only a file system known to report nothing at a close is said to; one that
// may (or is not known) keeps the close that can fail.
TEST(ParentDirectory, ACloseCannotFailOnlyWhereTheFileSystemIsKnown) {
  struct Case {
    const char* name;
    bool cannotFail;
  };
  for (const Case& c : {Case{"/dev/shm/x", true}, Case{"/proc/self/status", false}, Case{"/sys/kernel/x", false}}) {
    ParentDirectory found;
    if (!found.Open(c.name)) continue;  // not on this machine
    struct statfs on {};
    if (c.cannotFail && (::statfs("/dev/shm", &on) != 0 || on.f_type != TMPFS_MAGIC)) continue;
    EXPECT_EQ(found.CloseCannotFail(), c.cannotFail) << c.name;
  }
  ParentDirectory none;
  EXPECT_FALSE(none.CloseCannotFail());
}

TEST(ParentDirectory, DevicesAndPipesBehindALinkStayTheLeaf) {
  TempDir dir;
  fs::create_symlink("/dev/null", dir / "null");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", dir / "to-fifo");
  for (const char* name : {"null", "to-fifo"}) {
    ParentDirectory found;
    ASSERT_TRUE(found.Open((dir / name).string())) << name;
    EXPECT_EQ(found.Leaf(), name);
    EXPECT_TRUE(found.LeafFollows()) << name;
    const int fd = found.OpenLeaf(O_WRONLY | O_NONBLOCK);
    if (std::string(name) == "null") {
      EXPECT_GE(fd, 0);
    } else {
      EXPECT_EQ(errno, ENXIO);  // a FIFO without a reader, reached through the link
    }
    if (fd >= 0) ::close(fd);
  }
}

TEST(ParentDirectory, ALoopOfLinksEnds) {
  TempDir dir;
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  for (int i = 0; i < 41; ++i) fs::create_symlink("c" + std::to_string(i + 1), dir / ("c" + std::to_string(i)));
  std::ofstream(dir / "c41") << "end";
  ParentDirectory found;
  EXPECT_FALSE(found.Open((dir / "a" / "x").string()));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(found.Open((dir / "c0").string()));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(found.Open((dir / "c2").string()));
  EXPECT_EQ(found.Leaf(), "c41");
}

// A link in a sticky directory that everyone may write is followed only if
// it is this user's or the directory owner's, whatever the system's own
// setting says.
TEST(ParentDirectory, ALinkOfAnotherUserInASharedDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links to another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  TempDir dir(0755);
  fs::create_directory(dir / "shared");
  fs::permissions(dir / "shared", fs::perms(01777));
  fs::create_directory(dir / "protected");
  std::ofstream(dir / "protected" / "v.pas") << "x";
  for (const char* link : {"theirs-dir", "theirs-file", "mine-dir"})
    fs::create_symlink(std::string(link).ends_with("file") ? "../protected/v.pas" : "../protected",
                       dir / "shared" / link);
  ASSERT_EQ(::lchown((dir / "shared" / "theirs-dir").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::lchown((dir / "shared" / "theirs-file").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ParentDirectory found;
  EXPECT_FALSE(found.Open((dir / "shared" / "theirs-dir" / "v.pas").string()));
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(found.Open((dir / "shared" / "theirs-file").string()));
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(found.Open((dir / "shared" / "mine-dir" / "v.pas").string()));
  EXPECT_EQ(found.Leaf(), "v.pas");
}

}  // namespace
}  // namespace quorlin
