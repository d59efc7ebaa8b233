// The one fatal-error line: a file name in it never reaches the terminal
// as control bytes. Here the line itself and the plain batch face; the
// faces on a terminal are in fatal_error_tmux_test.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/fatal_error.h"
#include "platform/fatal_line.h"
#include "platform/terminal_session.h"
#include "support/files.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

constexpr char EvilName[] = "\x1b[2J\x1b[31mEVIL.pas";
constexpr char EvilShown[] = "\u2190[2J\u2190[31mEVIL.pas";


TEST(FatalErrorLine, NamesItsFileInGlyphs) {
  EXPECT_EQ("quorlin: errore fatale: Scrittura non riuscita \"" + std::string(EvilShown) + "\": No space left on device\n",
            FatalErrorLine("Scrittura non riuscita \"" + std::string(EvilName) + "\": No space left on device"));
  // A name in UTF-8 reads as it is.
  EXPECT_EQ("quorlin: errore fatale: Lettura non riuscita \"citt\xC3\xA0.pas\": x\n",
            FatalErrorLine("Lettura non riuscita \"citt\xC3\xA0.pas\": x"));
}

// The terminal's failure, handed over by the platform, is written by the
// same function as a refused read, as the program sets it up at start.
TEST(FatalErrorLine, TheTerminalsFailureIsTheSameLine) {
  EXPECT_EXIT(
      {
        SetFatalLineWriter(WriteFatalErrorLine);
        TerminalFailure("tcsetattr: \x1b[31mInput/output error");
      },
      ::testing::ExitedWithCode(3), "^quorlin: errore fatale: tcsetattr: \u2190\\[31mInput/output error\n$");
}

TEST(FatalErrorLine, ThePlainBatchFaceWritesTheNameInGlyphs) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  char pattern[] = "/tmp/quorlin-fatal-XXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(pattern));
  const fs::path dir = pattern;
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", dir / "TPASCAL7.WRD");
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", dir / "BASM.WRD");
  std::ofstream(dir / "ok.pas") << "program x; begin a := 1 end.";
  fs::create_symlink("/dev/full", dir / EvilName);
  std::ofstream(dir / "name") << EvilName;

  const std::string command = "cd '" + dir.string() + "' && '" QUORLIN_BINARY "' -iok.pas \"-o$(cat name)\"" +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  const std::string err = ReadFile(dir / "err.txt");
  EXPECT_EQ(0u, err.find("quorlin: errore fatale: ")) << err;
  EXPECT_NE(std::string::npos, err.find(std::string("\"") + EvilShown + "\"")) << err;
  EXPECT_EQ(std::string::npos, err.find('\x1b')) << err;
  EXPECT_EQ("", ReadFile(dir / "out.txt"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorlin
