// The terminal backend's side of input that comes while nothing polls it,
// in the real program: the 15-key buffer, clicks made in the line editor
// and in the viewer, Alt+X in the file dialog, the viewer when the terminal
// shrinks, and file names in UTF-8.
#include <fstream>
#include <string>

#include "tests/support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

class Input : public TmuxFixture {
 protected:
  void StartProgram(int rows = 25) {
    std::ofstream(Dir / "INPUT.PAS") << "program p; begin writeln('x') end.\n";
    Start(QUORLIN_BINARY, Dir);
    if (rows != 25) Resize(rows);
    ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  }
  void Resize(int rows) { Shell(Tmux() + " resize-window -x 80 -y " + std::to_string(rows)); }
  // The program has acted on a later click, the "Info." page, and is still
  // there: what came before it can no longer end it.
  bool StillRunning() {
    Click(60, 4);
    return WaitFor("Informazioni") && WaitForExit(0) == -1;
  }
  // The File page again, from any other page.
  void BackToTheFilePage() {
    Click(5, 4);
    ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  }
  void Exit() {
    Click(50, 4);
    EXPECT_EQ(0, WaitForExit()) << Screen();
  }
};

// Sixteen keys typed on the File page: the next field edited gets fifteen.
// A name pasted while the field is edited is not cut (the editor reads).
TEST_F(Input, KeysTypedOnAPageWaitInABufferOfFifteen) {
  StartProgram();
  Literal("abcdefghijklmnop");
  Pause(300);
  Click(45, 13);
  ASSERT_TRUE(WaitForRow(13, "OUTPUT.PASabcdefghijklmno")) << Screen();
  EXPECT_EQ(Row(13).find("OUTPUT.PASabcdefghijklmnop"), std::string::npos) << Screen();
  Keys("Escape");
  Pause(100);
  Literal("abcdefghijklmnopqrstuvwxyz.pas");
  Keys("Enter");
  ASSERT_TRUE(WaitForRow(13, "abcdefghijklmnopqrstuvwxyz.pas")) << Screen();
  Exit();
}

// A click on the field being edited, then Enter: the click is gone, so a
// key typed after Enter does not land in a second editor.
TEST_F(Input, AClickDuringTheEditorIsDropped) {
  StartProgram();
  Click(45, 13);
  Literal("X");
  Click(45, 13);
  Keys("Enter");
  Literal("Z");   // queued behind the Enter: the editor ends before it
  // A page taken after the Z shows that it has been read: a second editor
  // would have kept the click on "Info." from leaving the page.
  ASSERT_TRUE(StillRunning()) << Screen();
  BackToTheFilePage();
  EXPECT_NE(Row(13).find("OUTPUT.PASX"), std::string::npos) << Screen();
  EXPECT_EQ(Row(13).find("OUTPUT.PASXZ"), std::string::npos) << Screen();
  Exit();
}

// Alt+X in the dialog, then "Cancel": the program goes on.
TEST_F(Input, AltXInTheFileDialogEndsNothingAfterCancel) {
  StartProgram();
  Click(67, 12);
  ASSERT_TRUE(WaitFor("File di input")) << Screen();
  Keys("M-x");
  Pause(200);
  Click(25, 22);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  EXPECT_TRUE(StillRunning()) << Screen();
  BackToTheFilePage();
  EXPECT_EQ(Screen().find("File di input"), std::string::npos) << Screen();
  Exit();
}

// A click where "Exit" is, made in the viewer, ends nothing after Esc.
TEST_F(Input, AClickInTheViewerIsDropped) {
  StartProgram();
  Click(36, 4);
  ASSERT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  Click(50, 20);
  ASSERT_TRUE(WaitFor("File visualizzato:")) << Screen();
  Click(50, 4);
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  EXPECT_TRUE(StillRunning()) << Screen();
  Exit();
}

// The viewer on 40 rows, the terminal shrunk to 30 and to 24 and grown to
// 28: the viewer takes the rows there are, the line that said the terminal
// was too small goes when it fits again, and after Esc the page needs only
// 80 x 25 and its clicks act.
TEST_F(Input, TheViewerFollowsAShrinkAndThePageComesBack) {
  StartProgram(40);
  Click(36, 4);
  ASSERT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  Click(20, 20);
  ASSERT_TRUE(WaitForRow(40, "Linea: 1 Col: +0")) << Screen();
  Resize(30);
  EXPECT_TRUE(WaitForRow(30, "Linea: 1 Col: +0")) << Screen();
  EXPECT_EQ(Screen().find("troppo piccolo"), std::string::npos) << Screen();
  Resize(24);
  EXPECT_TRUE(WaitFor("Terminale troppo piccolo (80x24): servono almeno 80x25 caratteri.")) << Screen();
  Resize(28);
  EXPECT_TRUE(WaitForRow(28, "Linea: 1 Col: +0")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  EXPECT_EQ(Screen().find("troppo piccolo"), std::string::npos) << Screen();
  Click(60, 4);
  EXPECT_TRUE(WaitFor("Informazioni")) << Screen();
  Exit();
}

// Names in UTF-8 are listed and shown as they read, picked by their real
// bytes, and a typed "£" makes a name in UTF-8.
TEST_F(Input, Utf8NamesListedPickedAndTyped) {
  std::ofstream(Dir / "citt\xC3\xA0.pas") << "begin end.\n";
  StartProgram();
  Click(67, 12);
  ASSERT_TRUE(WaitFor("citt\xC3\xA0.pas")) << Screen();
  Click(45, 12);   // the first file: "città.pas" sorts before "INPUT.PAS"
  ASSERT_TRUE(WaitForRow(12, (Dir / "citt\xC3\xA0.pas").string().substr(0, 30))) << Screen();
  Click(45, 13);
  Keys("Escape");
  Pause(100);
  Literal("prezzo\xC2\xA3.pas");
  Keys("Enter");
  ASSERT_TRUE(WaitForRow(13, "prezzo\xC2\xA3.pas")) << Screen();
  Click(36, 4);
  ASSERT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  EXPECT_TRUE(fs::exists(Dir / "prezzo\xC2\xA3.pas"));
  Exit();
}

}  // namespace
