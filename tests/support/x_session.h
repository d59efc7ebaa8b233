// A private X server (Xvfb) with the window face in it, driven as a user
// drives it: xdotool moves the pointer, clicks and types; the window's
// pixels are read back from the server. For the window tests and for the
// README's pictures.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_screen.h"

namespace quorlin::testing {

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession() {
    StopProgram();
    if (Server_ > 0) {
      ::kill(Server_, SIGTERM);
      ::waitpid(Server_, nullptr, 0);
    }
  }

  // Starts Xvfb on a display number of its own choosing; false when Xvfb
  // or xdotool is missing or the server does not come up.
  bool Start(int width = 1024, int height = 768) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    Server_ = ::fork();
    if (Server_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]), screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    Display = ":" + number;
    return true;
  }

  // The program with these arguments in cwd, on this display, with its
  // per-user settings in cwd so that nothing of the machine's user shows.
  // Each of environment is NAME=VALUE.
  void StartProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& cwd, const std::vector<std::string>& environment = {}) {
    Program_ = ::fork();
    if (Program_ == 0) {
      for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
      ::setenv("DISPLAY", Display.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", cwd.c_str(), 1);
      ::unsetenv("WAYLAND_DISPLAY");
      if (::chdir(cwd.c_str()) != 0) _exit(126);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      _exit(127);
    }
  }

  // The program's window once it is shown, given the keyboard's focus as a
  // window manager would; 0 if none came within the time.
  unsigned long WaitForWindow(int ms = 10000) {
    for (int waited = 0; waited <= ms; waited += 50) {
      const std::string id = Run("xdotool search --onlyvisible --name '^Quorlin$'");
      if (!id.empty()) {
        Window = std::stoul(id);
        Run("xdotool windowfocus --sync " + std::to_string(Window));
        return Window;
      }
      Pause(50);
    }
    return 0;
  }

  // A left click at the centre of a cell of the screen, 1-based, for the
  // number of rows the screen has, at the window's scale.
  void Click(int column, int row, int rows = 25) {
    const int width = 8 * Scale, height = 400 / rows * Scale;
    Run("xdotool mousemove --window " + std::to_string(Window) + " " +
        std::to_string((column - 1) * width + width / 2) + " " + std::to_string((row - 1) * height + height / 2) +
        " click 1");
    Pause(100);
  }
  // Keys by xdotool's names ("Escape", "alt+x"), and text typed as it is.
  void Keys(const std::string& keys) { Run("xdotool key " + keys); }
  void Type(const std::string& text) { Run("xdotool type --delay 20 '" + text + "'"); }

  bool Grab(ScreenImage& image) const { return Window && GrabWindow(Display, Window, image); }

  // The exit status, 128 + the signal that ended it, or -1 if the program
  // is still running after the time.
  int WaitForExit(int ms = 10000) {
    for (int waited = 0; waited <= ms; waited += 20) {
      int status = 0;
      if (::waitpid(Program_, &status, WNOHANG) == Program_) {
        Program_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      Pause(20);
    }
    return -1;
  }
  void StopProgram() {
    if (Program_ <= 0) return;
    ::kill(Program_, SIGKILL);
    ::waitpid(Program_, nullptr, 0);
    Program_ = 0;
  }

  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::string Display;
  unsigned long Window = 0;
  int Scale = 1;   // the window's pixels to one of the frame's

 private:
  // A command on this display; its standard output, trailing line end cut.
  std::string Run(const std::string& command) const {
    std::string out;
    FILE* p = ::popen(("DISPLAY=" + Display + " " + command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    const size_t line = out.find('\n');   // the first window, if ever more than one
    return line == std::string::npos ? out : out.substr(0, line);
  }

  pid_t Server_ = 0;
  pid_t Program_ = 0;
};

}  // namespace quorlin::testing
