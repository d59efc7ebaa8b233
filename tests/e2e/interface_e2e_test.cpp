// The program in a tmux pane of 80 x 25, started from a shell as a user
// starts it: a run from the menu bar, the output in the viewer, Alt+X and
// the terminal given back; the batch face's screen; no mouse, no terminal.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

class Interface : public TmuxFixture {
 protected:
  void SetUp() override {
    TmuxFixture::SetUp();
    if (IsSkipped()) return;
    std::ofstream(Dir / "INPUT.PAS")
        << "program Demo; var i:integer; begin for i:=1 to 10 do begin writeln('riga ',i) end end.\n";
    StartShell();
    Type("stty -g > tty.before; clear");
    Pause(300);
  }
  void Type(const std::string& line) {
    Literal(line);
    Keys("Enter");
  }
  // A command line typed in the pane's shell, which then says how it ended.
  void Run(const std::string& command) { Type(command + " ; echo quorlin-exit=$?"); }
  void ExpectEndedWith(int status) {
    EXPECT_TRUE(WaitFor("quorlin-exit=" + std::to_string(status))) << Screen();
    Type("clear");
    Pause(200);
  }
  // A left click held long enough for the program to poll through it.
  void Press(int column, int row) { Click(column, row, 150, 0); }
  bool RowMatches(int row, const std::string& pattern) { return std::regex_search(Row(row), std::regex(pattern)); }
  bool RowStartsWith(int row, const std::string& text) { return Row(row).rfind(text, 0) == 0; }
  // A line of output, not the typed command that names it.
  bool WaitForLine(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
      std::istringstream lines(Screen());
      for (std::string line; std::getline(lines, line);)
        if (line == text) return true;
      Pause(50);
    }
    return false;
  }

  const std::string Program = Quote(QUORLIN_BINARY);
};

TEST_F(Interface, RunViewAndAltXThenTheBatchFace) {
  Run(Program);
  ASSERT_TRUE(WaitFor("Opzioni")) << "the main window did not appear\n" << Screen();
  EXPECT_EQ("1", Flag("alternate_on")) << "not in the alternate screen";
  EXPECT_NE(std::string::npos, Row(1).find("Quorlin")) << Screen();
  EXPECT_TRUE(RowMatches(4, "File +.+Opzioni +.+Avvia +.+Exit +.+Info\\.")) << Screen();

  Press(36, 4);   // "Avvia"
  ASSERT_TRUE(WaitFor("100%")) << "no run\n" << Screen();
  EXPECT_NE(std::string::npos, Row(14).find("100%")) << Screen();
  EXPECT_TRUE(RowMatches(15, "0% +(\u2588){60} +100%")) << "the bar is not full\n" << Screen();
  EXPECT_NE(std::string::npos, Row(20).find("Visualizza file di output")) << Screen();
  ASSERT_FALSE(ReadFile(Dir / "OUTPUT.PAS").empty()) << "no output file";
  const std::string before = Screen();

  Press(50, 20);   // "Visualizza file di output"
  ASSERT_TRUE(WaitFor("File visualizzato: " + (Dir / "OUTPUT.PAS").string())) << Screen();
  EXPECT_TRUE(RowMatches(2, "^PROGRAM *$")) << Screen();
  EXPECT_TRUE(RowMatches(3, "^  Demo; *$")) << Screen();
  EXPECT_NE(std::string::npos, Screen().find("Writeln ( 'riga ', I )")) << Screen();
  EXPECT_TRUE(RowMatches(25, "^ [0-9]+ Linee,  [0-9]+ bytes free +Linea: 1 Col: \\+0")) << Screen();

  Keys("Escape");
  ASSERT_TRUE(WaitFor("Avanzamento in Corso")) << "the page did not come back\n" << Screen();
  for (int waited = 0; waited < 3000 && Screen() != before; waited += 50) Pause(50);
  EXPECT_EQ(before, Screen()) << "the page is not as it was before the view";

  Literal("\x1bx");   // Alt+X
  ExpectEndedWith(0);
  EXPECT_EQ("0", Flag("alternate_on")) << "still in the alternate screen";
  EXPECT_EQ("1", Flag("cursor_flag")) << "the cursor is still hidden";
  EXPECT_EQ("0", Flag("mouse_any_flag")) << "mouse reports still on";
  Run("[ \"$(stty -g)\" = \"$(cat tty.before)\" ] && echo tty-restored");
  EXPECT_TRUE(WaitForLine("tty-restored")) << "terminal modes not restored\n" << Screen();

  // The batch face on the terminal: an error first, then a run.
  Type("clear");
  Run(Program + " -iNOPE.PAS");
  ASSERT_TRUE(WaitFor("Elaborazione terminata")) << "batch: no final message\n" << Screen();
  EXPECT_TRUE(RowStartsWith(25, "Elaborazione terminata. Premi un tasto. . .")) << Screen();
  EXPECT_NE(std::string::npos, Row(13).find("Errore caricando il file di input contenente il listato")) << Screen();
  EXPECT_NE(std::string::npos, Row(10).find("Errore")) << Screen();
  Keys("k");
  ExpectEndedWith(1);
  EXPECT_FALSE(fs::exists(Dir / "OUTPUT2.PAS")) << "batch: output written after an error";

  Type("clear");
  Run(Program + " -iINPUT.PAS -oOUTPUT2.PAS");
  ASSERT_TRUE(WaitFor("Elaborazione terminata")) << "batch run: no final message\n" << Screen();
  EXPECT_NE(std::string::npos, Row(14).find("100%")) << Screen();
  EXPECT_TRUE(RowStartsWith(25, "Elaborazione terminata")) << Screen();
  Keys("k");
  ExpectEndedWith(0);
  EXPECT_EQ(ReadFile(Dir / "OUTPUT.PAS"), ReadFile(Dir / "OUTPUT2.PAS")) << "batch and interactive runs differ";
}

TEST_F(Interface, WithoutAMouseOrATerminal) {
  Run("TERM=dumb " + Program);
  ASSERT_TRUE(WaitFor("Il programma non riconosce il tuo mouse.")) << Screen();
  EXPECT_NE(std::string::npos, Screen().find("Errore critico:")) << Screen();
  EXPECT_EQ("0", Flag("alternate_on")) << "a window was opened";
  EXPECT_FALSE(std::regex_search(Screen(), std::regex("quorlin-exit=[0-9]"))) << "did not wait for a key";
  Keys("k");
  ExpectEndedWith(0);
  // No terminal at all: the message, no wait.
  Run("setsid " + Program + " < /dev/null > no_tty.txt 2>&1");
  ExpectEndedWith(0);
  EXPECT_NE(std::string::npos, ReadFile(Dir / "no_tty.txt").find("Il programma non riconosce il tuo mouse."));
}

}  // namespace
