// Picking the input file in a sub-directory with the mouse, typing an
// output name and running, in the real program inside tmux.
#include <fstream>
#include <string>

#include "tests/support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

using FilePage = TmuxFixture;

TEST_F(FilePage, PickTypeRunAndFindTheOutput) {
  fs::create_directory(Dir / "src");
  fs::create_directory(Dir / "build");
  std::ofstream(Dir / "src" / "hello.pas") << "program hello; var i: integer; begin for i := 1 to 3 do "
                                              "writeln('ciao', i) end.\n";
  std::ofstream(Dir / "src" / "other.txt") << "x\n";
  std::ofstream(Dir / "top.pas") << "begin end.\n";

  Start(QUORLIN_BINARY, Dir);
  ASSERT_TRUE(WaitFor("Input & Output")) << Screen();
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();

  // The browse button of the input row opens the dialog at (20, 9).
  Click(67, 12);
  ASSERT_TRUE(WaitFor("File di input")) << Screen();
  ASSERT_TRUE(WaitForRow(12, "top.pas")) << Screen();   // first file row
  // Directory rows from 12: ".", "..", "build", "src".
  EXPECT_NE(Row(15).find("src"), std::string::npos) << Screen();
  Click(25, 15);
  ASSERT_TRUE(WaitForRow(12, "hello.pas")) << Screen();
  EXPECT_NE(Row(13).find("other.txt"), std::string::npos) << Screen();
  Click(45, 12);
  // The dialog is gone and the field shows the full path.
  const std::string chosen = (Dir / "src" / "hello.pas").string();
  ASSERT_TRUE(WaitForRow(12, chosen.substr(0, 39))) << Screen();
  EXPECT_EQ(Screen().find("File di input"), std::string::npos) << Screen();

  // The output name, typed: Esc empties the field, letters keep their case.
  Click(40, 13);
  Keys("Escape");
  Pause(150);
  Literal("build/Hello_Out.pas");
  Keys("Enter");
  ASSERT_TRUE(WaitForRow(13, "build/Hello_Out.pas")) << Screen();

  // "Avvia": the run writes the output where it was named, relative to the
  // directory the program started in (the dialog put it back).
  Click(36, 4);
  const fs::path out = Dir / "build" / "Hello_Out.pas";
  for (int waited = 0; waited < 5000 && !(fs::exists(out) && WaitFor("Visualizza file di output", 0)); waited += 50)
    Pause(50);
  ASSERT_TRUE(fs::exists(out)) << Screen();
  EXPECT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  EXPECT_FALSE(fs::exists(Dir / "src" / "build"));
  const std::string formatted = ReadFile(out);
  EXPECT_NE(formatted.find("\r\n"), std::string::npos) << formatted;
  EXPECT_NE(formatted.find("'ciao'"), std::string::npos) << formatted;
  EXPECT_NE(formatted, ReadFile(Dir / "src" / "hello.pas"));

  Click(50, 4);   // "Exit"
  EXPECT_EQ(0, WaitForExit()) << Screen();
}

}  // namespace
