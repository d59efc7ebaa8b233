// Formatting a file in place: what happens when the file changes during the
// run, when another process plays with the temporary name, when the user may
// not write the file or its directory, and when a write is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/in_place_file.h"
#include "engine_test_util.h"
#include "support/child_process.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;
using quorlin::testing::ChildOutcome;
using quorlin::testing::RunInChild;

const std::string Source = "begin if a then b:=1 end.";
const std::string Formatted = "\r\nBEGIN\r\n  IF a THEN\r\n    b := 1\r\nEND.";

// A directory with both dictionaries, readable by every user.
struct InPlaceFixture {
  TempDir dir;
  std::string pascal = (dir / "TPASCAL7.WRD").string();
  std::string assembler = (dir / "BASM.WRD").string();
  InPlaceFixture() {
    WriteDictionary(pascal, {"BEGIN", "END", "IF", "THEN"});
    WriteDictionary(assembler, {"INT", "MOV"});
    fs::permissions(dir.Path(), fs::perms(0755));
  }
  void Prepare(Formatter& f, const std::string& file) const {
    f.DictionaryName = pascal;
    f.AsmDictionaryName = assembler;
    f.InputName = f.OutputName = file;
    f.KeywordCase = 1;
    f.IdentifierCase = 3;
  }
};

// Names in a directory that start like the temporary file.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".quorlin-")) names.push_back(e.path().filename().string());
  return names;
}

// Acts once, at the first progress report: the run has read the file and
// readied its replacement.
class MidRunFormatter : public TestFormatter {
 public:
  void ShowProgress(uint8_t kind) override {
    TestFormatter::ShowProgress(kind);
    if (Action) std::exchange(Action, nullptr)();
  }
  std::function<void()> Action;
};

TEST(InPlace, AFileChangedDuringTheRunIsKept) {
  InPlaceFixture fx;
  const std::string file = (fx.dir / "x.pas").string();
  const std::string elsewhere = (fx.dir / "victim.txt").string();
  struct Case {
    std::string name;
    std::function<void()> change;
    std::string after;  // what the name gives afterwards
  };
  const std::vector<Case> cases = {
      {"nothing changes", [] {}, Formatted},
      {"text appended", [&] { std::ofstream(file, std::ios::app) << "x := 2;"; }, Source + "x := 2;"},
      {"rewritten at the same size",
       [&] {
         std::string same = Source;
         same[6] = 'j';
         std::ofstream(file, std::ios::binary | std::ios::in) << same;
       },
       "begin jf a then b:=1 end."},
      {"replaced by another file",
       [&] {
         WriteFile(file + ".new", "other");
         fs::rename(file + ".new", file);
       },
       "other"},
      {"replaced by a symbolic link",
       [&] {
         fs::create_symlink(elsewhere, file + ".link");
         fs::rename(file + ".link", file);
       },
       "victim"},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    WriteFile(file, Source);
    WriteFile(elsewhere, "victim");
    MidRunFormatter f;
    fx.Prepare(f, file);
    f.Action = c.change;
    f.Run();
    EXPECT_EQ(f.Errors, c.after == Formatted ? std::vector<int>{} : std::vector<int>{4}) << c.name;
    EXPECT_EQ(Visible(ReadFile(file)), Visible(c.after)) << c.name;
    EXPECT_EQ(ReadFile(elsewhere), "victim") << c.name;
    EXPECT_TRUE(Temporaries(fx.dir.Path()).empty()) << c.name;
  }
}

// Another process that can write the directory swaps every temporary file
// for a symbolic link to a file of its choice, as soon as it appears.
TEST(InPlace, ALinkPutOnTheTemporaryNameReceivesNothing) {
  InPlaceFixture fx;
  const fs::path work = fx.dir / "shared";
  fs::create_directory(work);
  const std::string file = (work / "x.pas").string();
  const std::string victim = (fx.dir / "victim.txt").string();
  WriteFile(victim, "victim");
  // A source long enough that the swap lands while the run formats.
  std::string source;
  while (source.size() < 200000) source += Source + "\n";

  int swaps[2];
  ASSERT_EQ(::pipe(swaps), 0);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, work.c_str(), IN_CREATE), 0);
  const pid_t attacker = ::fork();
  ASSERT_GE(attacker, 0);
  if (attacker == 0) {
    alignas(inotify_event) char events[4096];
    for (;;) {
      const ssize_t n = ::read(watch, events, sizeof events);
      if (n <= 0) _exit(1);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0 || std::strncmp(e->name, ".quorlin-", 9) != 0) continue;
        const std::string link = (work / ".swap").string(), name = (work / e->name).string();
        if (::symlink(victim.c_str(), link.c_str()) == 0 && ::rename(link.c_str(), name.c_str()) == 0)
          (void)!::write(swaps[1], "s", 1);
      }
    }
  }
  ::close(watch);
  ::close(swaps[1]);

  for (int run = 0; run < 10; ++run) {
    WriteFile(file, source);
    TestFormatter f;
    fx.Prepare(f, file);
    f.Run();
    EXPECT_EQ(ReadFile(victim), "victim") << "run " << run;
    // A swapped name is seen and the file kept as it was. A swap that lands
    // between the last check and the rename puts the link in the file's
    // place (as the attacker could have done directly): the run then says so.
    if (fs::is_symlink(file)) {
      EXPECT_EQ(f.Errors, std::vector<int>{4}) << "run " << run;
    } else {
      const std::string now = ReadFile(file);
      EXPECT_TRUE(f.Errors.empty() ? now.starts_with("\r\nBEGIN") : now == source) << "run " << run;
    }
    fs::remove(file);
  }
  ::kill(attacker, SIGKILL);
  ::waitpid(attacker, nullptr, 0);
  char buf[64];
  const ssize_t seen = ::read(swaps[0], buf, sizeof buf);
  ::close(swaps[0]);
  EXPECT_GT(seen, 0) << "the attacker never swapped a name: the test proved nothing";
}

// A file put on the temporary name is someone else's: the run keeps the
// file it read and leaves that one where it was put.
TEST(InPlace, AFilePutOnTheTemporaryNameIsLeftAlone) {
  InPlaceFixture fx;
  const std::string file = (fx.dir / "x.pas").string();
  WriteFile(file, Source);
  MidRunFormatter f;
  fx.Prepare(f, file);
  std::string temporary;
  f.Action = [&] {
    ASSERT_EQ(Temporaries(fx.dir.Path()).size(), 1u);
    temporary = (fx.dir / Temporaries(fx.dir.Path())[0]).string();
    WriteFile(temporary + ".other", "other");
    fs::rename(temporary + ".other", temporary);
  };
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{4});
  EXPECT_EQ(ReadFile(file), Source);
  ASSERT_FALSE(temporary.empty());
  EXPECT_EQ(ReadFile(temporary), "other");
}

struct User {
  uid_t uid;
  gid_t gid;
};

std::optional<User> Nobody() {
  const passwd* p = ::getpwnam("nobody");
  if (p == nullptr) return std::nullopt;
  return User{p->pw_uid, p->pw_gid};
}

// Runs the in-place format of `file` in a child as `user` (root when none);
// returns the error code of the run.
int FormatInPlaceAs(const InPlaceFixture& fx, const std::string& file, std::optional<User> user) {
  const auto format = [&](auto) {
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)) return 125;
    TestFormatter f;
    fx.Prepare(f, file);
    try {
      f.Run();
    } catch (const FatalFileError&) {
      return 126;
    }
    return int{f.Aborted};
  };
  return RunInChild(format).code;
}

TEST(InPlace, PermissionsOfTheFileAndItsDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::optional<User> nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "no user nobody";
  const User root{0, 0};
  struct Case {
    std::string name;
    User dirOwner;
    mode_t dirMode;
    User fileOwner;
    mode_t fileMode;
    std::optional<User> runAs;  // none: root
    int error;
    bool sameInode;  // written directly rather than replaced
  };
  const std::vector<Case> cases = {
      {"another's file in one's own directory", *nobody, 0755, root, 0644, nobody, 4, true},
      {"one's own read-only file", *nobody, 0755, *nobody, 0444, nobody, 4, true},
      {"one's own file in a directory one may not write", root, 0755, *nobody, 0640, nobody, 0, true},
      {"another's writable file in a sticky directory", root, 01777, root, 0666, nobody, 0, true},
      {"root formats another's file", *nobody, 0755, *nobody, 0640, std::nullopt, 0, false},
      {"one's own file in one's own directory", *nobody, 0700, *nobody, 0604, nobody, 0, false},
  };
  InPlaceFixture fx;
  for (const auto& c : cases) {
    const fs::path work = fx.dir / "work";
    fs::remove_all(work);
    fs::create_directory(work);
    const std::string file = (work / "x.pas").string();
    WriteFile(file, Source);
    ASSERT_EQ(::chown(file.c_str(), c.fileOwner.uid, c.fileOwner.gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chown(work.c_str(), c.dirOwner.uid, c.dirOwner.gid), 0);
    ASSERT_EQ(::chmod(work.c_str(), c.dirMode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(FormatInPlaceAs(fx, file, c.runAs), c.error) << c.name;
    EXPECT_EQ(Visible(ReadFile(file)), Visible(c.error ? Source : Formatted)) << c.name;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
    EXPECT_EQ(after.st_mode & 07777, c.fileMode) << c.name;
    EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode) << c.name;
    EXPECT_TRUE(Temporaries(work).empty()) << c.name;
  }
}

// Another's writable set-id file: a copy could not be theirs, so the file
// is written directly. It keeps its owner and group, and the set-user-id bit
// goes as for any write by another user.
TEST(InPlace, AnothersWritableFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::optional<User> nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "no user nobody";
  InPlaceFixture fx;
  const fs::path work = fx.dir / "work";
  fs::create_directory(work);
  ASSERT_EQ(::chown(work.c_str(), nobody->uid, nobody->gid), 0);
  const std::string file = (work / "x.pas").string();
  WriteFile(file, Source);
  ASSERT_EQ(::chmod(file.c_str(), 06666), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  EXPECT_EQ(FormatInPlaceAs(fx, file, nobody), 0);
  EXPECT_EQ(Visible(ReadFile(file)), Visible(Formatted));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_mode & S_ISUID, 0u);
  EXPECT_TRUE(Temporaries(work).empty());
}

TEST(InPlace, ARefusedWriteNamesTheFileNotTheTemporaryOne) {
  InPlaceFixture fx;
  const std::string file = (fx.dir / "x.pas").string();
  std::string source;
  while (source.size() < 4000) source += Source + "\n";
  WriteFile(file, source);
  const ChildOutcome child = RunInChild([&](auto write) {
    // Writes past 1000 bytes are refused (EFBIG) for this process alone.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TestFormatter f;
    fx.Prepare(f, file);
    try {
      f.Run();
    } catch (const FatalFileError& e) {
      write(e.what());
      return 0;
    }
    return 1;
  });
  ASSERT_EQ(child.code, 0) << "the write was not refused";
  const std::string& what = child.text;
  EXPECT_NE(what.find("\"" + file + "\""), std::string::npos) << what;
  EXPECT_EQ(what.find(".quorlin-"), std::string::npos) << what;
  EXPECT_EQ(ReadFile(file), source);
  EXPECT_TRUE(Temporaries(fx.dir.Path()).empty());
}

}  // namespace
