// The tmux fixture itself: a program that ends at once keeps its pane, so
// its last words and its status can still be read.
#include <fstream>
#include <string>

#include "tests/support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

using Fixture = TmuxFixture;

TEST_F(Fixture, AProgramThatEndsAtOnceKeepsItsPane) {
  const fs::path program = Dir / "say.sh";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\"\nexit 7\n";
  fs::permissions(program, fs::perms(0755));
  Start(program, Dir, Quote("it's said, and gone"));
  EXPECT_EQ(7, WaitForExit());
  EXPECT_NE(std::string::npos, History().find("it's said, and gone")) << History();
  EXPECT_EQ("1", Flag("pane_dead"));
}

}  // namespace
