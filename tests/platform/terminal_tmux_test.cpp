// The terminal backend for real: a small demo program in a tmux pane,
// driven with real key and SGR mouse sequences.
#include <string>

#include "tests/support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

class Tmux : public TmuxFixture {
 protected:
  // An interactive shell, so that job control (Ctrl-Z, fg) works; the demo's
  // standard output is redirected, as a script's would be.
  void Start(int rows, const std::string& args = "") {
    StartShell(rows);
    Keys("'" + std::string(TERMINAL_DEMO) + " " + args + " > /dev/null' Enter");
  }
  // Once the demo has left the screen, asks the shell how it ended.
  bool EndedWith(int status) {
    for (int waited = 0; Alternate(); waited += 50) {
      if (waited > 3000) return false;
      Pause(50);
    }
    Keys("'echo demo-exit=$?' Enter");
    return WaitFor("demo-exit=" + std::to_string(status));
  }
  bool Alternate() { return Flag("alternate_on") == "1"; }
};

TEST_F(Tmux, DrawsTakesKeysAndClicksAndGivesTheTerminalBack) {
  Start(25);
  ASSERT_TRUE(WaitFor("Quorlin demo")) << Screen();
  EXPECT_TRUE(Alternate());
  const std::string screen = Screen();
  EXPECT_NE(screen.find("\xe2\x95\xba\xe2\x95\xb8"), std::string::npos) << screen;   // control box
  EXPECT_NE(screen.find("Exit    \xe2\x96\x80"), std::string::npos) << screen;        // button and shadow
  EXPECT_NE(screen.find("\xe2\x98\x91  \xc3\xa8 \xe2\x96\x88 \xe2\x98\xba \xe2\x86\x90"), std::string::npos)
      << screen;
  const std::string coloured = Screen(true);
  EXPECT_NE(coloured.find("\x1b[97m\x1b[44m"), std::string::npos);   // title bar: bright white on blue

  Keys("a");
  EXPECT_TRUE(WaitFor("Tasto: 97")) << Screen();
  Keys("Up");
  EXPECT_TRUE(WaitFor("Tasto: 0,72")) << Screen();
  Literal("\x1b[<0;20;15M");
  EXPECT_TRUE(WaitFor("Mouse: 20,15 tasti 1")) << Screen();
  Literal("\x1b[<0;20;15m");
  EXPECT_TRUE(WaitFor("Mouse: 20,15 tasti 0")) << Screen();
  Literal("\x1b[<0;5;4M");   // on the Exit button
  ASSERT_TRUE(EndedWith(0)) << Screen();
  EXPECT_NE(Screen().find("demo: kept while the screen was up"), std::string::npos) << Screen();
}

TEST_F(Tmux, AltXEndsIt) {
  Start(25);
  ASSERT_TRUE(WaitFor("Quorlin demo"));
  Keys("M-x");
  EXPECT_TRUE(EndedWith(0)) << Screen();
}

TEST_F(Tmux, WaitsForAResizeBelowEightyByTwentyFive) {
  Start(24);
  ASSERT_TRUE(WaitFor("Terminale troppo piccolo (80x24): servono almeno 80x25 caratteri.")) << Screen();
  EXPECT_EQ(Screen().find("Quorlin demo"), std::string::npos);
  Shell(TmuxFixture::Tmux() + " resize-window -x 80 -y 25");
  EXPECT_TRUE(WaitFor("Quorlin demo")) << Screen();
  Shell(TmuxFixture::Tmux() + " resize-window -x 70 -y 30");
  EXPECT_TRUE(WaitFor("(70x30)")) << Screen();
  Keys("M-x");   // the exit keys stay live meanwhile
  EXPECT_TRUE(EndedWith(0)) << Screen();
}

TEST_F(Tmux, CtrlCSignalsAndCrashesRestoreTheTerminal) {
  Start(25);
  ASSERT_TRUE(WaitFor("Quorlin demo"));
  Keys("C-c");
  ASSERT_TRUE(EndedWith(130)) << Screen();
  EXPECT_NE(Screen().find("demo: kept"), std::string::npos);
  for (int signal : {11, 15, 1, 6}) {   // a crash, SIGTERM, SIGHUP, an abort
    Keys("clear Enter");
    Keys("'" + std::string(TERMINAL_DEMO) + " raise " + std::to_string(signal) + " > /dev/null' Enter");
    ASSERT_TRUE(WaitFor("Quorlin demo"));
    ASSERT_TRUE(EndedWith(128 + signal)) << Screen();
    EXPECT_NE(Screen().find("demo: kept"), std::string::npos) << signal;
  }
  // the shell got its terminal back: typed keys echo again
  Keys("'echo back' Enter");
  EXPECT_TRUE(WaitFor("\nback")) << Screen();
}

TEST_F(Tmux, CtrlZSuspendsAndResumeRedraws) {
  Start(25);
  ASSERT_TRUE(WaitFor("Quorlin demo"));
  Keys("a");
  ASSERT_TRUE(WaitFor("Tasto: 97"));
  Keys("C-z");
  ASSERT_TRUE(WaitFor("Stopped")) << Screen();
  EXPECT_FALSE(Alternate());
  Keys("fg Enter");
  ASSERT_TRUE(WaitFor("Tasto: 97")) << Screen();
  EXPECT_TRUE(Alternate());
  Keys("b");
  EXPECT_TRUE(WaitFor("Tasto: 98")) << Screen();
  Keys("M-x");
  EXPECT_TRUE(EndedWith(0)) << Screen();
}

}  // namespace
