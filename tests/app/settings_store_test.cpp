// Settings kept in the program's own file. The saves run in copies of a
// helper built from the same sources, so each one rewrites the file of a
// running program; the block's place in a file is found independently,
// from the file's symbol table.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <pwd.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/saved_settings.h"
#include "platform/own_executable.h"
#include "support/settings_printer.h"
#include "support/files.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;



// File offset of a data symbol, from the section headers and the symbol
// table: another road than the program headers the save uses.
std::optional<uint64_t> SymbolOffset(const std::string& elf, const std::string& name) {
  if (elf.size() < sizeof(Elf64_Ehdr)) return std::nullopt;
  Elf64_Ehdr eh;
  std::memcpy(&eh, elf.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return std::nullopt;
  auto section = [&](size_t i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, elf.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr symtab = section(i);
    if (symtab.sh_type != SHT_SYMTAB) continue;
    const Elf64_Shdr strtab = section(symtab.sh_link);
    for (size_t k = 0; k < symtab.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, elf.data() + symtab.sh_offset + k * sizeof sym, sizeof sym);
      if (name != elf.c_str() + strtab.sh_offset + sym.st_name) continue;
      const Elf64_Shdr home = section(sym.st_shndx);
      return home.sh_offset + (sym.st_value - home.sh_addr);
    }
  }
  return std::nullopt;
}

constexpr const char* SavedSymbol = "_ZN7quorlin13SavedSettingsE";
constexpr const char* FactorySymbol = "_ZN7quorlin15FactorySettingsE";
constexpr const char* ExtrasSymbol = "_ZN7quorlin11SavedExtrasE";

std::string Block(const std::string& file, uint64_t offset) { return file.substr(offset, SettingsBlockSize); }

// The second block as delivered: its magic, "drop", zeros.
std::string DeliveredExtras() { return std::string("QRL\1", 4) + std::string(ExtraBlockSize - 4, '\0'); }

std::string DeliveredBlock() {
  std::string b(SettingsBlockSize, '\0');
  b[0] = 12;
  b.replace(1, 12, "TPASCAL7.WRD");
  b[256] = 8;
  b.replace(257, 8, "BASM.WRD");
  b[514] = 2;
  b[515] = 1;
  return b;
}

// A child with its standard input and output on pipes (standard error
// joins the output), optionally under another user.
class Child {
 public:
  Child(const fs::path& binary, const std::vector<std::string>& args, const fs::path& cwd,
        std::optional<uid_t> user = std::nullopt, std::optional<gid_t> group = std::nullopt) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The end signals take their default course, whatever the test runner set.
      for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, SIG_DFL);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(cwd.c_str()) != 0) _exit(126);
      if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*group) != 0 || ::setuid(*user) != 0)) _exit(125);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Child() { Finish(); }

  std::string ReadLine() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void Send(const std::string& s) { EXPECT_EQ(static_cast<ssize_t>(s.size()), ::write(in_, s.data(), s.size())); }
  // Exit code; Output() has everything written after the last ReadLine.
  int Finish() {
    if (pid_ <= 0) return code_;
    ::close(in_);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
    ::close(out_);
    int status = ended_;
    if (status < 0) ::waitpid(pid_, &status, 0);
    pid_ = 0;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return code_;
  }
  // Stops the child where it is; false when it had ended already.
  bool Stop() {
    ::kill(pid_, SIGSTOP);
    int status = 0;
    ::waitpid(pid_, &status, WUNTRACED);
    if (WIFSTOPPED(status)) return true;
    ended_ = status;
    return false;
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int code_ = -1;
  int ended_ = -1;  // the status, when Stop found the child ended
  std::string output_;
};

struct RunResult {
  int Code;
  std::string Output;
};

RunResult RunProgram(const fs::path& binary, const std::vector<std::string>& args, const fs::path& cwd,
              std::optional<uid_t> user = std::nullopt, std::optional<gid_t> group = std::nullopt) {
  Child c(binary, args, cwd, user, group);
  const int code = c.Finish();
  return {code, c.Output()};
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// New entries of a directory as they are created.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const fs::path& dir) : fd_(::inotify_init1(IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE);
  }
  ~DirectoryWatch() { ::close(fd_); }
  // The next name created that begins with prefix; empty when none comes
  // within the time.
  std::string Next(const std::string& prefix, int ms = 5000) {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) != 1) return {};
      alignas(inotify_event) char buf[4096];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        const std::string name = e->len ? e->name : "";
        if (name.rfind(prefix, 0) == 0) return name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

 private:
  int fd_;
};

// Runs saves in a child until one is stopped just after it created its
// copy, with the copy still there; then hands the stopped child and the
// copy's path to act. False when no save was caught so.
template <class Act>
bool CatchASave(const fs::path& helper, const fs::path& dir, Act act) {
  for (int tries = 0; tries < 20; ++tries) {
    DirectoryWatch watch(dir);
    Child child(helper, {"save-many", "500"}, dir);
    for (;;) {
      const std::string name = watch.Next(".helper.");
      if (name.empty() || !child.Stop()) break;
      const fs::path copy = dir / name;
      if (fs::is_regular_file(fs::symlink_status(copy))) {
        act(child, copy);
        return true;
      }
      child.Signal(SIGCONT);
    }
    child.Finish();
  }
  return false;
}

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorlin-store-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(tmpl));
    dir_ = tmpl;
    // The user's own settings file lives where the test says, never in the
    // real home, and apart from the program's directory.
    char home[] = "/tmp/quorlin-user-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(home));
    user_ = home;
    ::setenv("XDG_CONFIG_HOME", user_.c_str(), 1);
    helper_ = dir_ / "helper";
    fs::copy_file(SETTINGS_STORE_HELPER, helper_);
    fs::permissions(helper_, fs::perms(0755));
    const std::string file = ReadFile(helper_);
    const auto saved = SymbolOffset(file, SavedSymbol), factory = SymbolOffset(file, FactorySymbol);
    const auto extras = SymbolOffset(file, ExtrasSymbol);
    ASSERT_TRUE(saved && factory && extras) << "the helper has no symbol table";
    saved_ = *saved;
    factory_ = *factory;
    extras_ = *extras;
    ASSERT_EQ(DeliveredBlock(), Block(file, saved_));
    ASSERT_EQ(DeliveredExtras(), file.substr(extras_, ExtraBlockSize));
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms(0700), ec);
    fs::remove_all(dir_, ec);
    fs::remove_all(user_, ec);
    ::unsetenv("XDG_CONFIG_HOME");
  }

  std::string Extras(const std::string& file) const { return file.substr(extras_, ExtraBlockSize); }

  // As root, the user and group of nobody, who is given `owned`; false when
  // there is no such user. Not as root: nothing changes.
  static bool AsNobodyWhereRoot(std::optional<uid_t>& user, std::optional<gid_t>& group,
                                std::initializer_list<fs::path> owned) {
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return false;
    user = nobody->pw_uid;
    group = nobody->pw_gid;
    for (const fs::path& p : owned)
      if (::chown(p.c_str(), *user, *group) != 0) return false;
    return true;
  }

  fs::path dir_, helper_, user_;
  uint64_t saved_ = 0, factory_ = 0, extras_ = 0;
};

TEST_F(SettingsStore, SaveChangesOnlyTheSavedBlockAndANewStartReadsIt) {
  fs::permissions(helper_, fs::perms(0710));
  const std::string before = ReadFile(helper_);
  const RunResult r = RunProgram(helper_, {"save", "D:\\DZ\\TPASCAL7.WRD", "BASM.WRD", "1", "3", "4", "0"}, dir_);
  ASSERT_EQ(0, r.Code) << r.Output;
  const std::string after = ReadFile(helper_);

  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      EXPECT_TRUE(i >= saved_ && i < saved_ + SettingsBlockSize) << "byte " << i;
    }
  const std::string block = Block(after, saved_);
  EXPECT_EQ(18, block[0]);
  EXPECT_EQ("D:\\DZ\\TPASCAL7.WRD", block.substr(1, 18));
  EXPECT_EQ(std::string("\1\3\4\0", 4), block.substr(512, 4));
  EXPECT_EQ(DeliveredBlock(), Block(after, factory_));

  // Same permissions, no copy left behind.
  EXPECT_EQ(fs::perms(0710), fs::status(helper_).permissions() & fs::perms::mask);
  EXPECT_EQ(std::set<std::string>{"helper"}, Listing(dir_));

  const RunResult shown = RunProgram(helper_, {"show"}, dir_);
  EXPECT_EQ("D:\\DZ\\TPASCAL7.WRD\nBASM.WRD\n1 3 4 0\n", shown.Output);
}

// The comment choice goes into the second block, by the same save: one
// copy, renamed once, and the classic block the same as without it.
TEST_F(SettingsStore, TheCommentChoiceIsSavedInTheSecondBlockByTheSameSave) {
  const std::string before = ReadFile(helper_);
  const RunResult dropped = RunProgram(helper_, {"save", "A.WRD", "B.WRD", "1", "3", "4", "0"}, dir_);
  ASSERT_EQ(0, dropped.Code) << dropped.Output;
  const std::string classic = Block(ReadFile(helper_), saved_);
  EXPECT_EQ(DeliveredExtras(), Extras(ReadFile(helper_)));

  DirectoryWatch watch(dir_);
  const RunResult r = RunProgram(helper_, {"comments", "1", "save", "A.WRD", "B.WRD", "1", "3", "4", "0"}, dir_);
  ASSERT_EQ(0, r.Code) << r.Output;
  EXPECT_FALSE(watch.Next(".helper.", 1000).empty());
  EXPECT_EQ("", watch.Next(".helper.", 200)) << "a second copy for the second block";
  const std::string after = ReadFile(helper_);

  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      EXPECT_TRUE((i >= saved_ && i < saved_ + SettingsBlockSize) || (i >= extras_ && i < extras_ + ExtraBlockSize))
          << "byte " << i;
    }
  EXPECT_EQ(classic, Block(after, saved_)) << "the 516 bytes hold no trace of the new choice";
  EXPECT_EQ(std::string("QRL\1\1", 5) + std::string(ExtraBlockSize - 5, '\0'), Extras(after));
  EXPECT_EQ(std::set<std::string>{"helper"}, Listing(dir_));

  EXPECT_EQ("A.WRD\nB.WRD\n1 3 4 0\n1\n", RunProgram(helper_, {"show", "show-comments"}, dir_).Output);
  // "Orig. Opzioni" and a save: back to "drop", the magic kept.
  ASSERT_EQ(0, RunProgram(helper_, {"factory", "save-current"}, dir_).Code);
  EXPECT_EQ(DeliveredExtras(), Extras(ReadFile(helper_)));
}

// A program file whose second block lacks the magic (one built before the
// block held it, or one whose bytes were changed) keeps comments for no
// flag byte; the classic block reads as ever, and a save marks the block.
TEST_F(SettingsStore, WithoutTheMagicTheSecondBlockReadsDrop) {
  std::string file = ReadFile(helper_);
  const struct {
    std::string Extras;
    const char* Shown;
  } cases[] = {
      {std::string("QRL\1\1", 5) + std::string(ExtraBlockSize - 5, '\0'), "1\n"},
      {std::string("\0\0\0\0\1", 5) + std::string(ExtraBlockSize - 5, '\0'), "0\n"},
      {std::string("QRL\2\1", 5) + std::string(ExtraBlockSize - 5, '\0'), "0\n"},
      {std::string("qrl\1\1", 5) + std::string(ExtraBlockSize - 5, '\xFF'), "0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Extras));
    file.replace(extras_, ExtraBlockSize, c.Extras);
    WriteFile(helper_, file);
    EXPECT_EQ(std::string("TPASCAL7.WRD\nBASM.WRD\n0 0 2 1\n") + c.Shown,
              RunProgram(helper_, {"show", "show-comments"}, dir_).Output);
  }
  ASSERT_EQ(0, RunProgram(helper_, {"comments", "1", "save-current"}, dir_).Code);
  EXPECT_EQ("QRL\1\1", Extras(ReadFile(helper_)).substr(0, 5));
  EXPECT_EQ("1\n", RunProgram(helper_, {"show-comments"}, dir_).Output);
}

TEST_F(SettingsStore, LaterSavesInOneRunAndTheNextKeepBytesBehindShorterNames) {
  // Two saves in one run: the second follows the first's rename.
  RunResult r = RunProgram(helper_,
                    {"save", "D:\\DZ\\TPASCAL7.WRD", "BASM.WRD", "1", "3", "4", "0",
                     "save", "/opt/wrd/LONGER.WRD", "C:\\ASM\\BASM.WRD", "2", "2", "8", "1"},
                    dir_);
  ASSERT_EQ(0, r.Code) << r.Output;
  EXPECT_EQ("saved\nsaved\n", r.Output);
  // The next start holds the saved bytes and may save again.
  r = RunProgram(helper_, {"save", "X.WRD", "B.WRD", "3", "0", "0", "0"}, dir_);
  ASSERT_EQ(0, r.Code) << r.Output;

  const std::string block = Block(ReadFile(helper_), saved_);
  EXPECT_EQ(std::string("\5X.WRD") + std::string("/opt/wrd/LONGER.WRD").substr(5), block.substr(0, 20));
  EXPECT_EQ(std::string("\5B.WRD") + std::string("C:\\ASM\\BASM.WRD").substr(5), block.substr(256, 16));
  EXPECT_EQ(std::string("\3\0\0\0", 4), block.substr(512, 4));
  EXPECT_EQ("X.WRD\nB.WRD\n3 0 0 0\n", RunProgram(helper_, {"show"}, dir_).Output);
}

TEST_F(SettingsStore, FactoryValuesReachTheFileOnlyWithASave) {
  ASSERT_EQ(0, RunProgram(helper_, {"save", "D:\\DZ\\TPASCAL7.WRD", "BASM.WRD", "1", "3", "4", "0"}, dir_).Code);
  const std::string saved = ReadFile(helper_);

  EXPECT_EQ("TPASCAL7.WRD\nBASM.WRD\n0 0 2 1\n", RunProgram(helper_, {"factory", "show"}, dir_).Output);
  EXPECT_EQ(saved, ReadFile(helper_));
  EXPECT_EQ("D:\\DZ\\TPASCAL7.WRD\nBASM.WRD\n1 3 4 0\n", RunProgram(helper_, {"show"}, dir_).Output);

  ASSERT_EQ(0, RunProgram(helper_, {"factory", "save-current"}, dir_).Code);
  EXPECT_EQ(DeliveredBlock(), Block(ReadFile(helper_), saved_));
}

TEST_F(SettingsStore, AFileReplacedSinceTheStartIsWrittenOnlyWhenByteIdentical) {
  // Another start saved meanwhile; another program now has the name; one
  // byte changed outside the blocks; or the same bytes put there anew.
  const fs::path other = dir_ / "other";
  fs::create_directory(other);
  fs::copy_file(helper_, other / "helper");
  ASSERT_EQ(0, RunProgram(other / "helper", {"save", "Y.WRD", "Z.WRD", "1", "1", "1", "1"}, other).Code);
  const std::string delivered = ReadFile(SETTINGS_STORE_HELPER);
  std::string oneByte = delivered;
  oneByte.back() = static_cast<char>(oneByte.back() ^ 1);  // in the section headers, never loaded
  const struct {
    std::string Replacement;
    std::string Output;
  } cases[] = {
      {ReadFile(other / "helper"), "failed: Il file del programma \xC3\xA8 cambiato dall'avvio."},
      {ReadFile(QUORLIN_BINARY), "failed: Il file del programma non \xC3\xA8 quello in uso."},
      {oneByte, "failed: Il file del programma \xC3\xA8 cambiato dall'avvio."},
      {delivered, "saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Output);
    Child child(helper_, {"wait", "save", "D:\\X.WRD", "BASM.WRD", "1", "3", "4", "0"}, dir_);
    ASSERT_EQ("waiting", child.ReadLine());
    const fs::path staged = dir_ / "staged";
    WriteFile(staged, c.Replacement);
    fs::permissions(staged, fs::perms(0755));
    fs::rename(staged, helper_);
    child.Send("\n");
    const bool saved = c.Output == "saved";
    EXPECT_EQ(saved ? 0 : 1, child.Finish());
    EXPECT_EQ(c.Output + "\n", child.Output());
    const std::string now = ReadFile(helper_);
    if (saved) {
      EXPECT_EQ("D:\\X.WRD", Block(now, saved_).substr(1, 8));
      EXPECT_EQ(c.Replacement.substr(0, saved_), now.substr(0, saved_));
    } else {
      EXPECT_TRUE(c.Replacement == now);
    }
    EXPECT_EQ((std::set<std::string>{"helper", "other"}), Listing(dir_));
    fs::copy_file(SETTINGS_STORE_HELPER, helper_, fs::copy_options::overwrite_existing);
  }
}

// Two copies started from the same file save at once: the second to get
// the file sees the first one's save and says so; the first one's values
// are kept whole.
TEST_F(SettingsStore, OfTwoSimultaneousSavesExactlyOneSucceeds) {
  for (int pair = 0; pair < 40; ++pair) {
    SCOPED_TRACE(pair);
    fs::copy_file(SETTINGS_STORE_HELPER, helper_, fs::copy_options::overwrite_existing);
    Child a(helper_, {"wait", "save", "A.WRD", "BASM.WRD", "1", "1", "1", "1"}, dir_);
    Child b(helper_, {"wait", "save", "B.WRD", "BASM.WRD", "2", "2", "2", "0"}, dir_);
    ASSERT_EQ("waiting", a.ReadLine());
    ASSERT_EQ("waiting", b.ReadLine());
    a.Send("\n");
    b.Send("\n");
    const int codeA = a.Finish(), codeB = b.Finish();
    ASSERT_EQ(1, (codeA == 0) + (codeB == 0)) << a.Output() << b.Output();
    const std::string refused = "failed: Il file del programma \xC3\xA8 cambiato dall'avvio.\n";
    EXPECT_EQ(refused, codeA == 0 ? b.Output() : a.Output());
    EXPECT_EQ(codeA == 0 ? "A.WRD\nBASM.WRD\n1 1 1 1\n" : "B.WRD\nBASM.WRD\n2 2 2 0\n",
              RunProgram(helper_, {"show"}, dir_).Output);
    EXPECT_EQ(std::set<std::string>{"helper"}, Listing(dir_));
  }
}

// An ending signal while the copy is being written removes it; the program
// file stays whole.
TEST_F(SettingsStore, AnEndingSignalDuringASaveLeavesNoCopy) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_TRUE(CatchASave(helper_, dir_, [&](Child& child, const fs::path&) {
      child.Signal(signal);
      child.Signal(SIGCONT);
      EXPECT_EQ(128 + signal, child.Finish());
      EXPECT_EQ(std::set<std::string>{"helper"}, Listing(dir_));
      EXPECT_EQ(0, RunProgram(helper_, {"show"}, dir_).Code);
    })) << "no save was caught with its copy";
  }
}

// Someone who may write the directory puts a link on the copy's name while
// the copy is written: the data never reaches the link's target, and the
// link is not renamed over the program.
TEST_F(SettingsStore, ALinkPutOnTheCopysNameIsNotFollowedNorRenamed) {
  const fs::path victim = dir_ / "victim";
  WriteFile(victim, "untouched");
  EXPECT_TRUE(CatchASave(helper_, dir_, [&](Child& child, const fs::path& copy) {
    fs::create_symlink(victim, dir_ / "link");
    fs::rename(dir_ / "link", copy);
    const std::string program = ReadFile(helper_);
    child.Signal(SIGCONT);
    EXPECT_EQ(1, child.Finish());
    EXPECT_NE(std::string::npos, child.Output().find("failed: File del programma cambiato durante il salvataggio."))
        << child.Output();
    EXPECT_EQ("untouched", ReadFile(victim));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(helper_)));
    EXPECT_TRUE(program == ReadFile(helper_));
  })) << "no save was caught with its copy";
}

// Where the program file cannot be written (an installed program, a normal
// user), the save goes to the user's own file, which the next start reads
// first; the program file stays as it was.
TEST_F(SettingsStore, AnUnwritableProgramSavesInTheUsersOwnFile) {
  // Root writes through permissions, so as root the save runs as nobody,
  // who owns the copy, its directory and the settings home.
  std::optional<uid_t> user;
  std::optional<gid_t> group;
  if (!AsNobodyWhereRoot(user, group, {dir_, helper_, user_})) GTEST_SKIP() << "running as root without a user nobody";
  const struct {
    fs::perms Dir, File;
    std::string Reason;
  } cases[] = {
      {fs::perms(0555), fs::perms(0755), "La cartella del programma non \xC3\xA8 scrivibile."},
      {fs::perms(0755), fs::perms(0555), "Il file del programma \xC3\xA8 di sola lettura."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    fs::remove_all(user_ / "quorlin");
    fs::permissions(helper_, c.File);
    fs::permissions(dir_, c.Dir);
    const std::string before = ReadFile(helper_);
    const RunResult r =
        RunProgram(helper_, {"save", "D:\\DZ\\TPASCAL7.WRD", "BASM.WRD", "1", "3", "4", "0", "show"}, dir_, user, group);
    EXPECT_EQ(0, r.Code) << r.Output;
    EXPECT_EQ("saved\nD:\\DZ\\TPASCAL7.WRD\nBASM.WRD\n1 3 4 0\n", r.Output);
    EXPECT_EQ(before, ReadFile(helper_));
    EXPECT_EQ(std::set<std::string>{"helper"}, Listing(dir_));
    EXPECT_TRUE(fs::is_regular_file(user_ / "quorlin/saved-options"));
    // The next start reads the user's file before the program's blocks.
    EXPECT_EQ("D:\\DZ\\TPASCAL7.WRD\nBASM.WRD\n1 3 4 0\n", RunProgram(helper_, {"show"}, dir_, user, group).Output);
    fs::permissions(dir_, fs::perms(0755));
  }
  // Nowhere to save: the failure names the program file's reason.
  fs::remove_all(user_ / "quorlin");
  fs::permissions(helper_, fs::perms(0755));
  fs::permissions(user_, fs::perms(0555));
  fs::permissions(dir_, fs::perms(0555));
  const RunResult none = RunProgram(helper_, {"save", "A.WRD", "B.WRD", "1", "1", "2", "1"}, dir_, user, group);
  EXPECT_EQ(1, none.Code);
  EXPECT_EQ("failed: La cartella del programma non \xC3\xA8 scrivibile.\n", none.Output);
  fs::permissions(dir_, fs::perms(0755));
  fs::permissions(user_, fs::perms(0755));
}

// A save that went to the user's file is what -d formats with.
TEST_F(SettingsStore, TheBatchOptionDReadsTheUsersOwnFile) {
  const std::string dictionary = fs::path(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD").string();
  const std::string assembler = fs::path(QUORLIN_SOURCE_DIR "/data/BASM.WRD").string();
  fs::permissions(helper_, fs::perms(0555));
  fs::permissions(dir_, fs::perms(0555));
  std::optional<uid_t> user;
  std::optional<gid_t> group;
  if (!AsNobodyWhereRoot(user, group, {user_})) GTEST_SKIP() << "running as root without a user nobody";
  ASSERT_EQ(0, RunProgram(helper_, {"save", dictionary, assembler, "1", "3", "4", "0"}, dir_, user, group).Code);
  fs::permissions(dir_, fs::perms(0755));
  const fs::path work = dir_ / "work";
  fs::create_directory(work);
  WriteFile(work / "in.pas", "program Demo; var Count: integer;\r\nbegin count := 1 end.");
  RunResult r = RunProgram(QUORLIN_BINARY, {"-d", "-iin.pas", "-osaved.pas"}, work);
  ASSERT_EQ(0, r.Code) << r.Output;
  fs::copy_file(dictionary, work / "TPASCAL7.WRD");
  fs::copy_file(assembler, work / "BASM.WRD");
  r = RunProgram(QUORLIN_BINARY, {"-k2", "-v4", "-s4", "-p-", "-iin.pas", "-oexplicit.pas"}, work);
  ASSERT_EQ(0, r.Code) << r.Output;
  EXPECT_EQ(ReadFile(work / "explicit.pas"), ReadFile(work / "saved.pas"));
}

TEST_F(SettingsStore, TheBatchOptionDFormatsWithTheSavedValues) {
  const std::string dictionary = fs::path(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD").string();
  const std::string assembler = fs::path(QUORLIN_SOURCE_DIR "/data/BASM.WRD").string();
  ASSERT_EQ(0, RunProgram(helper_, {"save", dictionary, assembler, "1", "3", "4", "0"}, dir_).Code);
  const std::string savedBlock = Block(ReadFile(helper_), saved_);

  // The saved block, as the helper's save wrote it, put into a copy of the
  // real program at its own place.
  const fs::path quorlin = dir_ / "quorlin";
  std::string program = ReadFile(QUORLIN_BINARY);
  const auto at = SymbolOffset(program, SavedSymbol);
  ASSERT_TRUE(at) << "quorlin has no symbol table";
  ASSERT_EQ(DeliveredBlock(), Block(program, *at));
  program.replace(*at, SettingsBlockSize, savedBlock);
  WriteFile(quorlin, program);
  fs::permissions(quorlin, fs::perms(0755));

  // Run where no dictionary lies, so only the saved full names can work.
  const fs::path work = dir_ / "work";
  fs::create_directory(work);
  const std::string source =
      "program Demo; procedure Step; begin end; var Count: integer;\r\n"
      "begin count := 1; if count > 0 then begin Step; WriteLn(count) end end.";
  WriteFile(work / "in.pas", source);
  RunResult r = RunProgram(quorlin, {"-d", "-iin.pas", "-osaved.pas"}, work);
  ASSERT_EQ(0, r.Code) << r.Output;

  // The same run with the choices spelled out and the dictionaries at hand.
  fs::copy_file(dictionary, work / "TPASCAL7.WRD");
  fs::copy_file(assembler, work / "BASM.WRD");
  r = RunProgram(quorlin, {"-k2", "-v4", "-s4", "-p-", "-iin.pas", "-oexplicit.pas"}, work);
  ASSERT_EQ(0, r.Code) << r.Output;
  r = RunProgram(quorlin, {"-iin.pas", "-odefault.pas"}, work);
  ASSERT_EQ(0, r.Code) << r.Output;

  const std::string saved = ReadFile(work / "saved.pas");
  EXPECT_EQ(ReadFile(work / "explicit.pas"), saved);
  EXPECT_NE(ReadFile(work / "default.pas"), saved);
  EXPECT_NE(std::string::npos, saved.find("\r\n    count := 1;")) << saved;
  EXPECT_NE(std::string::npos, saved.find("BEGIN")) << saved;
}

// -d takes the comment choice from the second block: kept when a save
// marked it so, dropped without the magic.
TEST_F(SettingsStore, TheBatchOptionDBringsBackTheSavedCommentChoice) {
  const std::string dictionary = fs::path(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD").string();
  const std::string assembler = fs::path(QUORLIN_SOURCE_DIR "/data/BASM.WRD").string();
  ASSERT_EQ(0, RunProgram(helper_, {"comments", "1", "save", dictionary, assembler, "0", "0", "2", "1"}, dir_).Code);
  const std::string helperFile = ReadFile(helper_);

  std::string program = ReadFile(QUORLIN_BINARY);
  const auto at = SymbolOffset(program, SavedSymbol), extrasAt = SymbolOffset(program, ExtrasSymbol);
  ASSERT_TRUE(at && extrasAt) << "quorlin has no symbol table";
  ASSERT_EQ(DeliveredExtras(), program.substr(*extrasAt, ExtraBlockSize));
  program.replace(*at, SettingsBlockSize, Block(helperFile, saved_));
  program.replace(*extrasAt, ExtraBlockSize, Extras(helperFile));

  const fs::path work = dir_ / "work";
  fs::create_directory(work);
  WriteFile(work / "in.pas", "program Demo; { why }\r\nbegin x := 1 { one } end.");
  const auto formatted = [&](const std::string& image, std::vector<std::string> options) {
    WriteFile(dir_ / "quorlin", image);
    fs::permissions(dir_ / "quorlin", fs::perms(0755));
    options.insert(options.end(), {"-iin.pas", "-oout.pas"});
    const RunResult r = RunProgram(dir_ / "quorlin", options, work);
    EXPECT_EQ(0, r.Code) << r.Output;
    return ReadFile(work / "out.pas");
  };
  const std::string kept = formatted(program, {"-d"});
  EXPECT_NE(std::string::npos, kept.find("{ why }")) << kept;
  EXPECT_NE(std::string::npos, kept.find("{ one }")) << kept;
  EXPECT_EQ(std::string::npos, formatted(program, {"-d", "-c-"}).find("{ why }")) << "options go left to right";

  std::string unmarked = program;
  unmarked[*extrasAt] = 0;
  EXPECT_EQ(std::string::npos, formatted(unmarked, {"-d"}).find("{ why }"));
}

// In the test program itself: nothing here writes a file.

TEST(OwnExecutable, OffsetsFromProgramHeadersMatchTheSymbolTable) {
  const std::string self = ReadFile(OwnExecutablePath());
  ASSERT_FALSE(self.empty());
  for (const auto& [block, symbol] : {std::pair{&SavedSettings, SavedSymbol}, std::pair{&FactorySettings, FactorySymbol}}) {
    const auto fromHeaders = OwnFileOffsetOf(block, SettingsBlockSize);
    ASSERT_TRUE(fromHeaders) << symbol;
    EXPECT_EQ(SymbolOffset(self, symbol), fromHeaders) << symbol;
  }
  // Not loaded from the file: zero-filled data, the stack, the heap.
  static char zeroFilled[64];
  int onStack = 0;
  const auto onHeap = std::make_unique<char[]>(64);
  EXPECT_FALSE(OwnFileOffsetOf(zeroFilled, sizeof zeroFilled));
  EXPECT_FALSE(OwnFileOffsetOf(&onStack, sizeof onStack));
  EXPECT_FALSE(OwnFileOffsetOf(onHeap.get(), 64));
}

TEST(SavedSettingsBlock, NamesAreStoredByTheirLength) {
  SettingsBlock block = SavedSettings;
  ExtraSettingsBlock extra = SavedExtras;
  FormatSettings s;
  s.DictionaryName = "A.WRD";
  s.AsmDictionaryName = "";
  s.KeywordCase = 3;
  s.IdentifierCase = 2;
  s.IndentSpaces = 99;
  s.ProcedureDivider = 0;
  ASSERT_TRUE(StoreSettingsInBlocks(s, block, extra));
  EXPECT_EQ("A.WRD", BlockString(block, 0));
  EXPECT_EQ("AL7.WRD", std::string(reinterpret_cast<char*>(block.Bytes) + 6, 7));
  EXPECT_EQ("", BlockString(block, BlockAsmNameOffset));
  EXPECT_EQ('B', block.Bytes[BlockAsmNameOffset + 1]);
  EXPECT_EQ(std::string("\3\2\x63\0", 4), std::string(reinterpret_cast<char*>(block.Bytes) + 512, 4));
  FormatSettings back;
  CopyBlocksIntoSettings(block, extra, back);
  EXPECT_EQ(s, back);
}

TEST(SavedSettingsBlock, ANameTooLongForTheBlockFailsTheSaveAndChangesNothing) {
  const SettingsBlock kept = SavedSettings;
  const ExtraSettingsBlock keptExtra = SavedExtras;
  const FormatSettings current = CurrentSettings;
  CurrentSettings.DictionaryName = "/" + std::string(255, 'x');
  CurrentSettings.KeywordCase = 1;
  const SaveResult r = SaveSettings();
  EXPECT_FALSE(r.Saved);
  EXPECT_FALSE(r.Reason.empty());
  EXPECT_EQ(0, std::memcmp(kept.Bytes, SavedSettings.Bytes, SettingsBlockSize));
  EXPECT_EQ(0, std::memcmp(keptExtra.Bytes, SavedExtras.Bytes, ExtraBlockSize));
  CurrentSettings = current;
}

TEST(SavedSettingsBlock, EveryFailureHasAShortReason) {
  for (int f = static_cast<int>(OwnFileFailure::PathUnknown); f <= static_cast<int>(OwnFileFailure::RenameFailed); ++f)
    for (int e : {0, EACCES, EROFS, ENOSPC}) {
      const std::string reason = SaveFailureReason({static_cast<OwnFileFailure>(f), e});
      EXPECT_FALSE(reason.empty()) << f;
      EXPECT_LE(reason.size(), 58u) << reason;  // column 12 to the failure window's edge
    }
}

}  // namespace
}  // namespace quorlin
