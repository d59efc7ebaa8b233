// The options page for real: a copy of the program in tmux, the Pascal
// dictionary typed on the File page, the four choices clicked, "Salva
// Opzioni", Exit; then the file, a second start and a batch run with -d.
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

#include "platform/cp437.h"
#include "platform/glyph_map.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

void WriteFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// What the terminal shows for a picture of the program's font.
std::string Picture(std::string_view glyphs) {
  std::string s;
  for (char c : glyphs) quorlin::AppendUtf8(s, quorlin::GlyphFor(static_cast<uint8_t>(c), true).CodePoint);
  return s;
}

class OptionsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/quorlin-options-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = fs::canonical(pattern);
    Socket = "quorlin-e2e-options-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!Socket.empty()) Shell(Tmux() + " kill-server");
    if (!Dir.empty()) fs::remove_all(Dir);
  }
  std::string Tmux() const { return "tmux -L " + Socket; }
  std::string Screen() { return Shell(Tmux() + " capture-pane -p"); }
  std::string Row(int row) {
    std::istringstream lines(Screen());
    std::string line;
    for (int r = 1; std::getline(lines, line); ++r)
      if (r == row) return line;
    return {};
  }
  bool WaitForRow(int row, const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (Row(row).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  void Literal(const std::string& bytes) { Shell(Tmux() + " send-keys -l '" + bytes + "'"); }
  void Keys(const std::string& keys) { Shell(Tmux() + " send-keys " + keys); }
  // A left click as the terminal reports it; held shorter than the 200 ms
  // pace of the arrows, so an arrow steps once.
  void Click(int column, int row) {
    const std::string at = std::to_string(column) + ";" + std::to_string(row);
    Literal("\x1b[<0;" + at + "M");
    std::this_thread::sleep_for(60ms);
    Literal("\x1b[<0;" + at + "m");
    std::this_thread::sleep_for(250ms);
  }
  void Start(const fs::path& program, const fs::path& cwd) {
    Shell(Tmux() + " kill-server");
    // The exit status goes to a file: tmux may mark the pane dead before it
    // has collected the status.
    Status = Dir / "exit-status";
    fs::remove(Status);
    Shell(Tmux() + " new-session -d -x 80 -y 25 -c '" + cwd.string() + "' \"'" + program.string() +
          "'; echo \\$? > " + Status.string() + "\"");
    Shell(Tmux() + " set-option -g remain-on-exit on");
  }
  int WaitForExit() {
    std::string code;
    for (int waited = 0; waited < 10000; waited += 50) {
      std::ifstream f(Status);
      if (std::getline(f, code) && !code.empty()) return std::atoi(code.c_str());
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  fs::path Dir;
  fs::path Status;
  std::string Socket;
};

TEST_F(OptionsEndToEnd, SavedChoicesComeBackAtTheNextStartAndWithD) {
  const fs::path bin = Dir / "bin", dict = Dir / "dict", work = Dir / "work";
  for (const fs::path& d : {bin, dict, work}) fs::create_directory(d);
  const fs::path program = bin / "quorlin";
  fs::copy_file(QUORLIN_BINARY, program);
  fs::permissions(program, fs::perms(0755));
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", dict / "TPASCAL7.WRD");
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", bin / "BASM.WRD");   // the saved "BASM.WRD" is found beside the program
  const std::string dictionary = (dict / "TPASCAL7.WRD").string();
  const std::string before = ReadFile(program);

  Start(program, work);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  Click(40, 19);   // the Pascal dictionary's field
  Keys("Escape");
  std::this_thread::sleep_for(150ms);
  Literal(dictionary);
  Keys("Enter");
  ASSERT_TRUE(WaitForRow(19, dictionary.substr(dictionary.size() - 20))) << Screen();

  Click(20, 4);    // "Opzioni"
  ASSERT_TRUE(WaitForRow(10, "Formato Parole Riservate")) << Screen();
  Click(18, 13);   // reserved words: MAIUSCOLO
  Click(55, 15);   // identifiers: Ignora
  Click(51, 20);   // indentation 3
  Click(52, 20);   // 4
  Click(35, 21);   // divider off
  ASSERT_TRUE(WaitForRow(20, " 4")) << Screen();
  Click(60, 19);   // "Salva Opzioni"
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Screen().find("Errore"), std::string::npos) << Screen();
  Click(50, 4);    // "Exit"
  EXPECT_EQ(0, WaitForExit());

  // Only the saved block changed, in place, with its layout.
  const std::string after = ReadFile(program);
  ASSERT_EQ(before.size(), after.size());
  const size_t name = after.find(dictionary);
  ASSERT_NE(name, std::string::npos);
  const size_t block = name - 1;
  EXPECT_EQ(dictionary.size(), static_cast<unsigned char>(after[block]));
  EXPECT_EQ(std::string("\1\3\4\0", 4), after.substr(block + 512, 4));
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      EXPECT_TRUE(i >= block && i < block + 516) << "byte " << i;
    }
  }
  EXPECT_EQ(fs::perms(0755), fs::status(program).permissions() & fs::perms::mask);
  EXPECT_EQ(2, std::distance(fs::directory_iterator(bin), fs::directory_iterator{})) << "a copy was left";

  // A new start shows the saved choices.
  Start(program, work);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  EXPECT_TRUE(WaitForRow(19, dictionary.substr(0, 20))) << Screen();
  Click(20, 4);
  ASSERT_TRUE(WaitForRow(10, "Formato Parole Riservate")) << Screen();
  const std::string marked = Picture("\xDD\xF7");
  for (int row = 12; row <= 15; ++row) {
    const std::string line = Row(row);
    const size_t first = line.find(marked);
    const size_t second = first == std::string::npos ? first : line.find(marked, first + 1);
    EXPECT_EQ(row == 13 || row == 15, first != std::string::npos) << row << "\n" << Screen();
    EXPECT_EQ(std::string::npos, second) << row;
  }
  EXPECT_NE(Row(13).find(marked + " MAIUSCOLO"), std::string::npos) << Screen();
  EXPECT_NE(Row(15).rfind(marked + " Ignora"), std::string::npos) << Screen();
  EXPECT_NE(Row(20).find(" 4"), std::string::npos) << Screen();
  EXPECT_NE(Row(21).find(Picture("\xCD\xFD") + " Usa divisore"), std::string::npos) << Screen();
  Click(50, 4);
  EXPECT_EQ(0, WaitForExit());

  // The batch face with -d formats with them, as with the choices spelled out.
  const std::string source =
      "program Demo; procedure Step; begin end; var Count: integer;\r\n"
      "begin count := 1; if count > 0 then begin Step; WriteLn(count) end end.";
  WriteFile(work / "in.pas", source);
  auto batch = [&](const std::string& args) {
    return std::system(("cd '" + work.string() + "' && '" + program.string() + "' " + args + " </dev/null >/dev/null 2>&1").c_str());
  };
  ASSERT_EQ(0, batch("-d -iin.pas -osaved.pas"));
  fs::copy_file(dictionary, work / "TPASCAL7.WRD");
  fs::copy_file(bin / "BASM.WRD", work / "BASM.WRD");
  ASSERT_EQ(0, batch("-k2 -v4 -s4 -p- -iin.pas -oexplicit.pas"));
  ASSERT_EQ(0, batch("-iin.pas -odefault.pas"));
  EXPECT_EQ(ReadFile(work / "explicit.pas"), ReadFile(work / "saved.pas"));
  EXPECT_NE(ReadFile(work / "default.pas"), ReadFile(work / "saved.pas"));
}

}  // namespace
