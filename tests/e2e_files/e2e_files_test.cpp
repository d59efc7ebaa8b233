// Picking the input file in a sub-directory with the mouse, typing an
// output name and running, in the real program inside tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FilePage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/quorlin-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = fs::canonical(pattern);
    Socket = "quorlin-e2e-files-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!Socket.empty()) Shell(Tmux() + " kill-server");
    if (!Dir.empty()) fs::remove_all(Dir);
  }
  std::string Tmux() const { return "tmux -L " + Socket; }
  std::string Screen() { return Shell(Tmux() + " capture-pane -p"); }
  // One text row of the pane, 1-based.
  std::string Row(int row) {
    std::istringstream lines(Screen());
    std::string line;
    for (int r = 1; std::getline(lines, line); ++r)
      if (r == row) return line;
    return {};
  }
  bool WaitFor(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForRow(int row, const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (Row(row).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Literal(const std::string& bytes) { Shell(Tmux() + " send-keys -l '" + bytes + "'"); }
  void Keys(const std::string& keys) { Shell(Tmux() + " send-keys " + keys); }
  // A left click as the terminal reports it: SGR press, then release.
  void Click(int column, int row) {
    const std::string at = std::to_string(column) + ";" + std::to_string(row);
    Literal("\x1b[<0;" + at + "M");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Literal("\x1b[<0;" + at + "m");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }

  fs::path Dir;
  std::string Socket;
};

TEST_F(FilePage, PickTypeRunAndFindTheOutput) {
  fs::create_directory(Dir / "src");
  fs::create_directory(Dir / "build");
  std::ofstream(Dir / "src" / "hello.pas") << "program hello; var i: integer; begin for i := 1 to 3 do "
                                              "writeln('ciao', i) end.\n";
  std::ofstream(Dir / "src" / "other.txt") << "x\n";
  std::ofstream(Dir / "top.pas") << "begin end.\n";

  // The exit status goes to a file: tmux may mark the pane dead before it
  // has collected the status.
  const fs::path status = Dir / "exit-status";
  Shell(Tmux() + " new-session -d -x 80 -y 25 -c '" + Dir.string() + "' \"" + QUORLIN_BINARY + "; echo \\$? > " +
        status.string() + "\"");
  Shell(Tmux() + " set-option -g remain-on-exit on");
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
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Literal("build/Hello_Out.pas");
  Keys("Enter");
  ASSERT_TRUE(WaitForRow(13, "build/Hello_Out.pas")) << Screen();

  // "Avvia": the run writes the output where it was named, relative to the
  // directory the program started in (the dialog put it back).
  Click(36, 4);
  const fs::path out = Dir / "build" / "Hello_Out.pas";
  for (int waited = 0; waited < 5000 && !(fs::exists(out) && WaitFor("Visualizza file di output", 0)); waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(out)) << Screen();
  EXPECT_TRUE(WaitFor("Visualizza file di output")) << Screen();
  EXPECT_FALSE(fs::exists(Dir / "src" / "build"));
  const std::string formatted = ReadFile(out);
  EXPECT_NE(formatted.find("\r\n"), std::string::npos) << formatted;
  EXPECT_NE(formatted.find("'ciao'"), std::string::npos) << formatted;
  EXPECT_NE(formatted, ReadFile(Dir / "src" / "hello.pas"));

  Click(50, 4);   // "Exit"
  for (int waited = 0; waited < 10000 && ReadFile(status).empty(); waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(status), "0\n") << Screen();
}

}  // namespace
