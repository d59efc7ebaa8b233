// Writing a file in place when others may act between the steps: a
// directory of the path swapped for a link, the file edited or removed at
// the last moment, a disk that cannot take the new text, and a file whose
// ACL and attributes the copy must keep. The steps are reached through the
// file layer's test hook, in both the file form and the classic form.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/file_form.h"
#include "app/memory_format.h"
#include "app/settings.h"
#include "engine/formatter.h"
#include "platform/file_steps.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::RunInChild;
using testing::Slurp;
using testing::Spit;
using testing::TempDir;

constexpr uid_t Nobody = 65534;
const std::string Source = "program p; begin if a then b:=1 end.";

FormatSettings Settings() {
  FormatSettings s;
  s.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
  s.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
  return s;
}

class ErrorsKept : public Formatter {
 public:
  void ReportError(uint8_t code) override {
    Formatter::ReportError(code);
    Errors.push_back(code);
  }
  std::vector<int> Errors;
};

enum class Form { File, Classic };
const char* NameOf(Form form) { return form == Form::File ? "file form" : "classic form"; }

// Formats `file` in place; empty when it was formatted, else what went wrong.
std::string FormatInPlace(Form form, const std::string& file) {
  const FormatSettings settings = Settings();
  try {
    if (form == Form::File) {
      WordTables tables;
      std::string reason;
      if (LoadSharedTables(settings, tables, reason)) return reason;
      return FormatFileInPlace(file, tables, settings, false, true).Reason;
    }
    ErrorsKept f;
    f.DictionaryName = settings.DictionaryName;
    f.AsmDictionaryName = settings.AsmDictionaryName;
    f.InputName = f.OutputName = file;
    f.Run();
    return f.Errors.empty() ? "" : "error " + std::to_string(f.Errors[0]);
  } catch (const FatalFileError& e) {
    return e.what();
  }
}

// What the hook does, and at which step; cleared with the hook.
std::function<void(FileStep)> StepAction;
void CallStepAction(FileStep step) {
  if (StepAction) StepAction(step);
}

struct StepHook {
  explicit StepHook(std::function<void(FileStep)> action, bool exchange = true) {
    StepAction = std::move(action);
    SetFileStepHook(CallStepAction);
    SetExchangeRefused(!exchange);
  }
  ~StepHook() {
    SetFileStepHook(nullptr);
    StepAction = nullptr;
    SetExchangeRefused(false);
    SetReserveRefused(false);
  }
};

constexpr FileStep Steps[] = {FileStep::WalkStarted,      FileStep::DirectoryOpened, FileStep::FileOpened,
                              FileStep::TemporaryMade,    FileStep::TemporaryWritten, FileStep::BeforeRename,
                              FileStep::AfterRename};

std::set<std::string> Temporaries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().starts_with(".quorlin-")) names.insert(e.path().string());
  return names;
}

std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct stat StatOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// The attacker: another user who exchanges two names of a shared directory.
void ExchangeAsNobody(const fs::path& a, const fs::path& b) {
  const ChildOutcome done = RunInChild([&](auto) {
    if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) return 2;
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : 1;
  });
  EXPECT_EQ(done.code, 0) << "the exchange failed";
}

// A root run on another user's file in a sticky shared directory, while that
// user exchanges the file's directory with a link to a directory only root
// may write, at each step in turn: nothing outside is created, replaced or
// written, and no temporary file stays anywhere.
TEST(SafeWrite, ADirectorySwappedForALinkAtAnyStepLeadsNowhereElse) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, and the user nobody as the attacker";
  for (const bool exchange : {true, false}) {
    for (const Form form : {Form::File, Form::Classic}) {
      for (const FileStep step : Steps) {
        const std::string what = std::string(NameOf(form)) + ", step " + std::to_string(int(step)) +
                                 (exchange ? "" : ", without exchange");
        TempDir base(0755);
        const fs::path shared = base / "shared", guarded = base / "guarded";
        fs::create_directories(shared / "d");
        fs::permissions(shared, fs::perms(01777));
        Spit(shared / "d" / "v.pas", Source);
        ASSERT_EQ(::chown((shared / "d").c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown((shared / "d" / "v.pas").c_str(), Nobody, Nobody), 0);
        fs::create_directory(guarded);
        Spit(guarded / "v.pas", Source);
        fs::create_symlink("../guarded", shared / "l");
        ASSERT_EQ(::lchown((shared / "l").c_str(), Nobody, Nobody), 0);
        const struct stat before = StatOf(guarded / "v.pas");

        bool swapped = false;
        {
          StepHook hook(
              [&](FileStep now) {
                if (now != step || swapped) return;
                swapped = true;
                ExchangeAsNobody(shared / "d", shared / "l");
              },
              exchange);
          FormatInPlace(form, (shared / "d" / "v.pas").string());
        }
        EXPECT_TRUE(swapped) << what << ": the step was never reached";
        EXPECT_EQ(NamesIn(guarded), std::set<std::string>{"v.pas"}) << what;
        EXPECT_EQ(Slurp(guarded / "v.pas"), Source) << what;
        const struct stat after = StatOf(guarded / "v.pas");
        EXPECT_EQ(after.st_ino, before.st_ino) << what;
        EXPECT_EQ(after.st_uid, 0u) << what;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << what;
        EXPECT_TRUE(Temporaries(base.Path()).empty()) << what;
      }
    }
  }
}

// An editor that holds the file open writes to it between the last check and
// the exchange, or just after it: the edited text stays under the name. A
// file removed at that moment is not made again.
TEST(SafeWrite, AnEditAtTheLastMomentIsKept) {
  const std::string appended = Source + " { added }";
  std::string rewritten = Source;
  rewritten[0] = 'P';
  struct Case {
    const char* name;
    std::function<void(int fd, const fs::path& file)> edit;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"appended", [&](int fd, const fs::path&) { ASSERT_EQ(::pwrite(fd, " { added }", 10, Source.size()), 10); }, appended},
      {"rewritten at the same size", [](int fd, const fs::path&) { ASSERT_EQ(::pwrite(fd, "P", 1, 0), 1); }, rewritten},
  };
  for (const bool exchange : {true, false}) {
    for (const Form form : {Form::File, Form::Classic}) {
      for (const FileStep step : {FileStep::BeforeRename, FileStep::AfterRename}) {
        for (const Case& c : cases) {
          const std::string what = std::string(NameOf(form)) + ", " + c.name + " at step " +
                                   std::to_string(int(step)) + (exchange ? "" : ", without exchange");
          TempDir dir;
          const fs::path file = dir / "v.pas";
          Spit(file, Source);
          const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
          ASSERT_GE(fd, 0);
          std::string failure;
          {
            StepHook hook(
                [&](FileStep now) {
                  if (now == step) c.edit(fd, file);
                },
                exchange);
            failure = FormatInPlace(form, file.string());
          }
          ::close(fd);
          EXPECT_NE(failure, "") << what;
          EXPECT_EQ(Slurp(file), c.after) << what;
          EXPECT_TRUE(Temporaries(dir.Path()).empty()) << what;
        }
      }
    }
  }
  for (const Form form : {Form::File, Form::Classic}) {
    TempDir dir;
    const fs::path file = dir / "v.pas";
    Spit(file, Source);
    std::string failure;
    {
      StepHook hook([&](FileStep now) {
        if (now == FileStep::BeforeRename) fs::remove(file);
      });
      failure = FormatInPlace(form, file.string());
    }
    EXPECT_NE(failure, "") << NameOf(form);
    EXPECT_FALSE(fs::exists(file)) << NameOf(form);
    EXPECT_TRUE(Temporaries(dir.Path()).empty()) << NameOf(form);
  }
}

// Another process puts a link on the temporary name after its last check:
// the link is never moved over the file for good, nor removed, and the file
// ends with the text read.
TEST(SafeWrite, ALinkOnTheTemporaryNameAfterItsCheckNeverStays) {
  for (const bool exchange : {true, false}) {
    TempDir dir;
    const fs::path file = dir / "v.pas", victim = dir / "victim";
    Spit(file, Source);
    Spit(victim, "victim");
    std::string failure;
    {
      StepHook hook(
          [&](FileStep now) {
            if (now != FileStep::BeforeRename) return;
            for (const std::string& temp : Temporaries(dir.Path())) {
              fs::remove(temp);
              fs::create_symlink(victim, temp);
            }
          },
          exchange);
      failure = FormatInPlace(Form::File, file.string());
    }
    const std::string what = exchange ? "with exchange" : "without exchange";
    EXPECT_NE(failure.find("temporaneo"), std::string::npos) << what << ": " << failure;
    EXPECT_EQ(Slurp(file), Source) << what;
    EXPECT_FALSE(fs::is_symlink(file)) << what;
    EXPECT_EQ(Slurp(victim), "victim") << what;
  }
}

// The text the formatter makes from Lines statements: longer than its source.
std::string LongSource(size_t bytes) {
  std::string s = "program p; begin ";
  while (s.size() < bytes) s += "x:=1;";
  return s + " end.";
}

// A directory the run may not write: the file is written directly. Where
// the room for the new text cannot be had the original stays whole, whether
// the reservation refuses or (where none can be made) a write fails half way.
TEST(SafeWrite, ADirectWriteThatCannotFinishLeavesTheOriginal) {
  for (const bool reserve : {true, false}) {
    for (const Form form : {Form::File, Form::Classic}) {
      const std::string what = std::string(NameOf(form)) + (reserve ? "" : ", no reservation");
      TempDir dir(0755);
      const fs::path work = dir / "work", file = work / "a.pas";
      fs::create_directory(work);
      const std::string source = LongSource(16000);
      Spit(file, source);
      const ChildOutcome child = RunInChild([&](auto write) {
        if (::geteuid() == 0) {
          if (::chown(file.c_str(), Nobody, Nobody) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) return 2;
        } else if (::chmod(work.c_str(), 0555) != 0) {
          return 2;
        }
        // Writes past the old size and a little are refused for this process.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{source.size() + 100, source.size() + 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SetReserveRefused(!reserve);
        write(FormatInPlace(form, file.string()));
        return 0;
      });
      ::chmod(work.c_str(), 0755);
      ASSERT_EQ(child.code, 0) << what;
      EXPECT_NE(child.text.find("Scrittura non riuscita \"" + file.string() + "\""), std::string::npos)
          << what << ": " << child.text;
      EXPECT_EQ(Slurp(file), source) << what;
      EXPECT_EQ(NamesIn(work), std::set<std::string>{"a.pas"}) << what;
    }
  }
}

// The same on a real full disk: a small tmpfs, filled up, with a directory
// the run may not write.
TEST(SafeWrite, AFullDiskKeepsTheOriginal) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  TempDir dir(0755);
  const fs::path full = dir / "full";
  fs::create_directory(full);
  if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{full};
  const fs::path rodir = full / "rodir", file = rodir / "a.pas";
  fs::create_directory(rodir);
  fs::permissions(rodir, fs::perms(0755));
  const std::string source = LongSource(16300);
  Spit(file, source);
  ASSERT_EQ(::chown(file.c_str(), Nobody, Nobody), 0);
  {
    // The rest of the disk taken.
    const int fd = ::open((full / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(512, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  testing::RunOptions asNobody;
  asNobody.unprivileged = true;
  const std::vector<std::vector<std::string>> forms = {{"--", file.string()},
                                                       {"-i" + file.string(), "-o" + file.string()}};
  for (const auto& args : forms) {
    const testing::Result r = testing::RunQuorlin(args, dir.Path(), asNobody);
    EXPECT_EQ(r.code, 3) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("a.pas"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(file), source) << args[0];
    EXPECT_EQ(NamesIn(rodir), std::set<std::string>{"a.pas"}) << args[0];
  }
}

// An access ACL as the kernel stores it: a version, then (tag, permissions, id).
std::string Acl(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
  std::string bytes;
  const auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const uint32_t version = 2;
  put(&version, 4);
  for (const auto& [tag, perm, id] : entries) {
    put(&tag, 2);
    put(&perm, 2);
    put(&id, 4);
  }
  return bytes;
}
constexpr uint16_t UserObj = 1, User = 2, GroupObj = 4, Mask = 0x10, Other = 0x20;
constexpr uint32_t Undefined = 0xFFFFFFFF;

std::string Attribute(const fs::path& p, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// The replacement grants what the file did: its ACL with a mask stays, the
// mask does not become the group's bits, and other attributes stay; an ACL
// the directory would give a new file is not added.
TEST(SafeWrite, AclsAndAttributesStayAsTheyWere) {
  TempDir dir;
  const fs::path withAcl = dir / "acl.pas";
  Spit(withAcl, Source);
  ::chmod(withAcl.c_str(), 0640);
  const std::string acl = Acl({{UserObj, 6, Undefined}, {User, 6, Nobody}, {GroupObj, 4, Undefined},
                               {Mask, 6, Undefined}, {Other, 0, Undefined}});
  if (::setxattr(withAcl.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  // Not every file system takes user attributes (tmpfs before Linux 6.6).
  const bool userAttributes = ::setxattr(withAcl.c_str(), "user.note", "keep", 4, 0) == 0;
  const struct stat aclBefore = StatOf(withAcl);

  const fs::path inherits = dir / "sub", plain = inherits / "plain.pas";
  fs::create_directory(inherits);
  Spit(plain, Source);
  ::chmod(plain.c_str(), 0600);
  const std::string inherited = Acl({{UserObj, 7, Undefined}, {User, 7, Nobody}, {GroupObj, 5, Undefined},
                                     {Mask, 7, Undefined}, {Other, 0, Undefined}});
  ASSERT_EQ(::setxattr(inherits.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0), 0);
  const struct stat plainBefore = StatOf(plain);

  for (const Form form : {Form::File, Form::Classic}) {
    Spit(withAcl, Source);
    Spit(plain, Source);
    // Taken now: the file the last form put in place has the inode to compare
    // with (the first one's number may be given out again).
    const ino_t inode = StatOf(withAcl).st_ino;
    EXPECT_EQ(FormatInPlace(form, withAcl.string()), "") << NameOf(form);
    EXPECT_EQ(FormatInPlace(form, plain.string()), "") << NameOf(form);
    EXPECT_NE(Slurp(withAcl), Source);
    const struct stat aclAfter = StatOf(withAcl), plainAfter = StatOf(plain);
    EXPECT_NE(aclAfter.st_ino, inode) << "replaced, not written over";
    EXPECT_EQ(Attribute(withAcl, "system.posix_acl_access"), acl) << NameOf(form);
    if (userAttributes) {
      EXPECT_EQ(Attribute(withAcl, "user.note"), "keep") << NameOf(form);
    }
    EXPECT_EQ(aclAfter.st_mode, aclBefore.st_mode) << NameOf(form);
    EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "") << NameOf(form);
    EXPECT_EQ(plainAfter.st_mode, plainBefore.st_mode) << NameOf(form);
  }
}

}  // namespace
}  // namespace quorlin
