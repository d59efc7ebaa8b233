// A test that drives a real program in a private tmux server: a temporary
// directory, the pane's text, keys and SGR mouse clicks as a terminal sends
// them, and the program's exit status.
#pragma once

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
#include "support/files.h"

namespace quorlin::testing {

namespace fs = std::filesystem;

inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// One word for the shell, whatever its bytes.
inline std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}


class TmuxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/quorlin-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = fs::canonical(pattern);
    Socket = "quorlin-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Status = Dir / "exit-status";
  }
  void TearDown() override {
    if (!Socket.empty()) Shell(Tmux() + " kill-server");
    if (!Dir.empty()) fs::remove_all(Dir);
  }

  std::string Tmux() const { return "tmux -L " + Socket; }
  // The server is started with remain-on-exit already on: set after the
  // session, it came too late for a program that ends at once, and its
  // pane, text and all, was gone.
  std::string NewSession(int rows, const fs::path& cwd) const {
    return Tmux() + " start-server \\; set-option -g remain-on-exit on \\; new-session -d -x 80 -y " +
           std::to_string(rows) + " -c " + Quote(cwd.string());
  }
  // Starts the program in an 80 x 25 pane; args are words for the pane's
  // shell. Its exit status goes to a file: tmux may mark the pane dead
  // before it has collected the status.
  void Start(const fs::path& program, const fs::path& cwd, const std::string& args = {}) {
    Shell(Tmux() + " kill-server");
    fs::remove(Status);
    const std::string command = Quote(program.string()) + " " + args + "; echo $? > " + Quote(Status.string());
    Shell(NewSession(25, cwd) + " " + Quote(command));
  }
  // An interactive shell in the pane instead, for what it shows of a
  // command's end (its status, the terminal's modes) and for job control.
  void StartShell(int rows = 25) {
    Shell(Tmux() + " kill-server");
    Shell(NewSession(rows, Dir) + " -e \"PS1=$ \" 'bash --norc --noprofile'");
  }
  // The exit status, or -1 if the program has not ended within the time.
  // Every wait looks at least once, so a time of 0 asks about now.
  int WaitForExit(int ms = 10000) {
    for (int waited = 0;; waited += 50) {
      std::ifstream f(Status);
      std::string code;
      if (std::getline(f, code) && !code.empty()) return std::atoi(code.c_str());
      if (waited >= ms) return -1;
      Pause(50);
    }
  }

  // The pane's text, with its colours and attributes as escapes if asked.
  std::string Screen(bool escapes = false) { return Shell(Tmux() + " capture-pane -p" + (escapes ? " -e" : "")); }
  // The same with what scrolled off the top, wrapped lines joined.
  std::string History(bool escapes = false) {
    return Shell(Tmux() + " capture-pane -p -J -S -" + (escapes ? " -e" : ""));
  }
  // One of tmux's pane flags or values, as "#{name}" gives it.
  std::string Flag(const std::string& name) {
    std::string value = Shell(Tmux() + " display-message -p '#{" + name + "}'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // One text row of the pane, 1-based.
  std::string Row(int row) {
    std::istringstream lines(Screen());
    std::string line;
    for (int r = 1; std::getline(lines, line); ++r)
      if (r == row) return line;
    return {};
  }
  bool WaitFor(const std::string& text, int ms = 5000) {
    for (int waited = 0;; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      if (waited >= ms) return false;
      Pause(50);
    }
  }
  bool WaitForRow(int row, const std::string& text, int ms = 5000) {
    for (int waited = 0;; waited += 50) {
      if (Row(row).find(text) != std::string::npos) return true;
      if (waited >= ms) return false;
      Pause(50);
    }
  }

  void Literal(const std::string& bytes) { Shell(Tmux() + " send-keys -l " + Quote(bytes)); }
  void Keys(const std::string& keys) { Shell(Tmux() + " send-keys " + keys); }
  // A left click as the terminal reports it: SGR press, a pause, release.
  void Click(int column, int row, int holdMs = 60, int afterMs = 60) {
    const std::string at = std::to_string(column) + ";" + std::to_string(row);
    Literal("\x1b[<0;" + at + "M");
    Pause(holdMs);
    Literal("\x1b[<0;" + at + "m");
    Pause(afterMs);
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  fs::path Dir;
  fs::path Status;
  std::string Socket;
};

}  // namespace quorlin::testing
