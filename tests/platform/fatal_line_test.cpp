// A failure of the terminal ends the program: its temporary files go, the
// reason goes to the fatal line's writer (alone on standard error while
// the program has set none), and the exit code is 3.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pending_files.h"
#include "platform/terminal_session.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

TEST(TerminalFailure, WithoutAWriterTheReasonStandsAloneAndPendingFilesGo) {
  const fs::path file = fs::temp_directory_path() / ("quorlin-pending-" + std::to_string(getpid()));
  std::ofstream(file) << "half written";
  ASSERT_GE(HoldPendingFile(AT_FDCWD, file.c_str()), 0);
  EXPECT_EXIT(TerminalFailure("tcsetattr: Input/output error"), ::testing::ExitedWithCode(3),
              "^tcsetattr: Input/output error\n$");
  EXPECT_FALSE(fs::exists(file));
  fs::remove(file);
}

}  // namespace
}  // namespace quorlin
