// The fatal-error line of the faces that draw on a terminal, for real in
// tmux: a read refused on a file whose name holds escape sequences. The
// line must show the name as glyphs: the screen is not cleared, nothing
// turns red.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

constexpr char EvilName[] = "\x1b[2J\x1b[31mEVIL.pas";
constexpr char EvilShown[] = "\u2190[2J\u2190[31mEVIL.pas";
// A file that opens and then refuses to be read (the loopback device has
// no link speed).
constexpr char Unreadable[] = "/sys/class/net/lo/speed";

bool ReadIsRefused() {
  const int fd = ::open(Unreadable, O_RDONLY);
  if (fd < 0) return false;
  char c;
  const bool refused = ::read(fd, &c, 1) < 0;
  ::close(fd);
  return refused;
}

class FatalLine : public TmuxFixture {
 protected:
  void SetUp() override {
    TmuxFixture::SetUp();
    if (IsSkipped()) return;
    if (!ReadIsRefused()) GTEST_SKIP() << Unreadable << " can be read here";
    Work = Dir / "work";
    fs::create_directory(Work);
    fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", Work / "TPASCAL7.WRD");
    fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", Work / "BASM.WRD");
    fs::create_symlink(Unreadable, Work / EvilName);
    std::ofstream(Dir / "name") << EvilName;
  }
  // Starts the program through a script, so the name's bytes reach it
  // without passing through tmux's command line.
  void StartWith(const std::string& args) {
    const fs::path script = Dir / "run.sh";
    std::ofstream(script) << "#!/bin/sh\nexec '" QUORLIN_BINARY "' " << args << "\n";
    fs::permissions(script, fs::perms(0755));
    Start(script, Work);
  }
  void ExpectTheLineInGlyphs() {
    // Joined where the long line wrapped, with what scrolled off the top;
    // tmux may show the program's last output a moment after it ended.
    const std::string start = "quorlin: errore fatale: Lettura non riuscita \"";
    std::string screen;
    for (int waited = 0; waited < 3000; waited += 50) {
      screen = History(true);
      if (screen.find("\": Invalid argument") != std::string::npos) break;
      Pause(50);
    }
    const size_t line = screen.find(start);
    ASSERT_NE(std::string::npos, line) << screen;
    EXPECT_NE(std::string::npos, screen.find(std::string(EvilShown) + "\"", line)) << screen;
    EXPECT_EQ(std::string::npos, screen.find("\x1b[31m")) << screen;
  }

  fs::path Work;
};

TEST_F(FatalLine, TheBatchFaceOnTheScreen) {
  StartWith("\"-i$(cat ../name)\" -oout.pas");
  EXPECT_EQ(3, WaitForExit());
  ExpectTheLineInGlyphs();
}

TEST_F(FatalLine, TheInteractiveFace) {
  StartWith("");
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  Click(67, 12);   // the input's browse button
  ASSERT_TRUE(WaitFor("File di input")) << Screen();
  ASSERT_TRUE(WaitForRow(12, "\u2190[2J")) << Screen();   // the first file
  Click(45, 12);
  ASSERT_TRUE(WaitForRow(12, "work/\u2190[2J")) << Screen();
  Click(36, 4);    // "Avvia"
  EXPECT_EQ(3, WaitForExit());
  ExpectTheLineInGlyphs();
}

// A reader of the output that goes away while the screen is up: the write is
// refused, the terminal given back and the fatal line shown, as for any
// refused write; SIGPIPE does not end the program.
class ClosedPipe : public TmuxFixture {
 protected:
  void SetUp() override {
    TmuxFixture::SetUp();
    if (IsSkipped()) return;
    fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", Dir / "TPASCAL7.WRD");
    fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", Dir / "BASM.WRD");
    // Far more output than a pipe holds: a write comes after the reader left.
    std::ofstream source(Dir / "INPUT.PAS");
    for (int i = 0; i < 5000; ++i) source << "procedure p; begin if a then b:=1 else begin c; d end end;\n";
    // Descriptor 3 is the pipe; the screen stays on the terminal.
    const fs::path script = Dir / "run.sh";
    std::ofstream(script) << "#!/bin/bash\n'" QUORLIN_BINARY "' \"$@\" 3>&1 >/dev/tty | head -c1 >/dev/null\n"
                          << "exit ${PIPESTATUS[0]}\n";
    fs::permissions(script, fs::perms(0755));
  }
  void ExpectTheFatalLine() {
    std::string screen;
    for (int waited = 0; waited < 3000; waited += 50) {
      screen = History();
      if (screen.find("chi leggeva ha chiuso il canale") != std::string::npos) break;
      Pause(50);
    }
    EXPECT_NE(std::string::npos, screen.find("quorlin: errore fatale: Scrittura non riuscita \"")) << screen;
    EXPECT_NE(std::string::npos, screen.find("\": chi leggeva ha chiuso il canale")) << screen;
  }
};

TEST_F(ClosedPipe, TheBatchFaceOnTheScreen) {
  Start(Dir / "run.sh", Dir, "-iINPUT.PAS -o/dev/fd/3");
  EXPECT_EQ(3, WaitForExit());
  ExpectTheFatalLine();
}

TEST_F(ClosedPipe, TheInteractiveFace) {
  fs::create_symlink("/dev/fd/3", Dir / "OUTPUT.PAS");
  Start(Dir / "run.sh", Dir);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  Click(36, 4);    // "Avvia"
  EXPECT_EQ(3, WaitForExit());
  ExpectTheFatalLine();
}

}  // namespace
