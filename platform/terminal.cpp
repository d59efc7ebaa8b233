#include "platform/terminal.h"
#include "platform/pending_files.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/terminal_input.h"
#include "platform/terminal_output.h"
#include "platform/terminfo.h"

namespace quorlin {

namespace {

// Shortest frame interval: about 60 frames a second.
constexpr uint64_t FrameMilliseconds = 16;
// How long a lone Esc waits for the rest of a sequence.
constexpr uint64_t EscapeMilliseconds = 25;

uint64_t NowMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

// State the signal handlers use: plain data, touched with async-signal-safe
// calls only.
int TtyFd = -1;
termios SavedTermios;
termios RawTermios;
volatile sig_atomic_t RawActive = 0;
char EnterSequence[256];
size_t EnterLength = 0;
char LeaveSequence[256];
size_t LeaveLength = 0;
int SavedStderr = -1;   // the real standard error while ours is kept
int KeptStderr = -1;    // what was written to standard error meanwhile
volatile sig_atomic_t Resized = 0;
volatile sig_atomic_t Resumed = 0;

constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                              SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction PreviousEnd[sizeof EndSignals / sizeof EndSignals[0]];
struct sigaction PreviousTstp, PreviousWinch;
bool HandlersInstalled = false;

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void LeaveScreen() {
  if (!RawActive) return;
  WriteAll(TtyFd, LeaveSequence, LeaveLength);
  tcsetattr(TtyFd, TCSADRAIN, &SavedTermios);
  RawActive = 0;
}

void EnterScreen() {
  tcsetattr(TtyFd, TCSADRAIN, &RawTermios);
  WriteAll(TtyFd, EnterSequence, EnterLength);
  RawActive = 1;
}

// Puts standard error back and shows what was kept of it.
void ReleaseStderr() {
  if (SavedStderr < 0) return;
  dup2(SavedStderr, 2);
  close(SavedStderr);
  SavedStderr = -1;
  if (KeptStderr >= 0) {
    char buffer[4096];
    lseek(KeptStderr, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = read(KeptStderr, buffer, sizeof buffer);
      if (n <= 0) break;
      WriteAll(2, buffer, static_cast<size_t>(n));
    }
    close(KeptStderr);
    KeptStderr = -1;
  }
}

void OnEndSignal(int signal) {
  RemovePendingFiles();
  LeaveScreen();
  ReleaseStderr();
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
  raise(signal);
}

void OnSuspend(int) {
  const int savedErrno = errno;
  LeaveScreen();
  struct sigaction dfl, ours;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);   // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  EnterScreen();
  Resumed = 1;
  errno = savedErrno;
}

void OnResize(int) { Resized = 1; }

void InstallHandlers() {
  if (HandlersInstalled) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < sizeof EndSignals / sizeof EndSignals[0]; ++i)
    sigaction(EndSignals[i], &sa, &PreviousEnd[i]);
  sa.sa_handler = OnSuspend;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, &PreviousTstp);
  sa.sa_handler = OnResize;
  sa.sa_flags = 0;   // interrupts a waiting poll, so the redraw is prompt
  sigaction(SIGWINCH, &sa, &PreviousWinch);
  HandlersInstalled = true;
}

void RemoveHandlers() {
  if (!HandlersInstalled) return;
  for (size_t i = 0; i < sizeof EndSignals / sizeof EndSignals[0]; ++i)
    sigaction(EndSignals[i], &PreviousEnd[i], nullptr);
  sigaction(SIGTSTP, &PreviousTstp, nullptr);
  sigaction(SIGWINCH, &PreviousWinch, nullptr);
  HandlersInstalled = false;
}

void KeepStderr() {
  if (SavedStderr >= 0 || !isatty(2)) return;
  const int kept = memfd_create("quorlin-stderr", MFD_CLOEXEC);
  if (kept < 0) return;
  fflush(stderr);
  SavedStderr = dup(2);
  if (SavedStderr < 0) {
    close(kept);
    return;
  }
  dup2(kept, 2);
  KeptStderr = kept;
}

void AppendCapability(const char* name, const char* fallback, std::string& out) {
  const char* value = TerminfoString(name);
  out += value ? value : fallback;
}

bool QuerySize(int fd, int& columns, int& rows) {
  winsize ws;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

class Terminal : public Platform {
 public:
  explicit Terminal(bool mouse) : MouseOffered_(mouse) {
    for (int i = 0; i < TextMemorySize; i += 2) {
      Memory_[i] = ' ';
      Memory_[i + 1] = 0x07;
    }
  }

  void BeginSession() override {
    if (Active_) return;
    tcgetattr(TtyFd, &SavedTermios);
    RawTermios = SavedTermios;
    // Signals stay on: Ctrl-C ends the program, Ctrl-Z suspends it.
    RawTermios.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    RawTermios.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    RawTermios.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    RawTermios.c_cc[VMIN] = 1;
    RawTermios.c_cc[VTIME] = 0;
    std::string enter, leave;
    AppendCapability("smcup", "\x1b[?1049h", enter);
    enter += "\x1b[?7l\x1b[?25l";
    if (MouseOffered_) enter += "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
    enter += "\x1b[0m\x1b[H\x1b[2J";
    if (MouseOffered_) leave += "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
    leave += "\x1b[0m\x1b[0 q\x1b[?7h";
    AppendCapability("cnorm", "\x1b[?25h", leave);
    AppendCapability("rmcup", "\x1b[?1049l", leave);
    EnterLength = std::min(enter.size(), sizeof EnterSequence);
    std::memcpy(EnterSequence, enter.data(), EnterLength);
    LeaveLength = std::min(leave.size(), sizeof LeaveSequence);
    std::memcpy(LeaveSequence, leave.data(), LeaveLength);
    InstallHandlers();
    KeepStderr();
    EnterScreen();
    Active_ = true;
    Writer_.Invalidate();
    UpdateSize();
  }

  void EndSession() override {
    if (!Active_) return;
    Active_ = false;
    LeaveScreen();
    RemoveHandlers();
    ReleaseStderr();
  }

  uint8_t* TextMemory() override { return Memory_; }
  int TextRows() const override { return Rows_; }

  void SetTextMode(uint16_t mode) override {
    UpdateSize();
    Rows_ = (mode & ModeFont8x8) ? std::clamp(DisplayRows_, StandardScreenRows, MaxScreenRows)
                                 : StandardScreenRows;
    for (int i = 0; i < TextMemorySize; i += 2) {
      Memory_[i] = ' ';
      Memory_[i + 1] = 0x07;
    }
    ProgramFont_ = false;
    Blinking_ = true;
  }
  void LoadFont(const uint8_t*, int) override { ProgramFont_ = true; }
  void SetBlinking(bool on) override { Blinking_ = on; }
  void SetCursorShape(CursorShape shape) override {
    const int start = shape.Start & 0x1F, end = shape.End & 0x1F;
    // Values up to 7 are in the 8-line scale the adapter stretches.
    const int height = end < 8 ? 8 : 16;
    CursorVisible_ = !(shape.Start & 0x20) && start <= end && start < height;
    CursorBlock_ = (end - start + 1) * 2 >= height;
  }
  void SetCursorPosition(int column, int row) override {
    CursorColumn_ = column;
    CursorRow_ = row;
  }

  void Present(bool force) override {
    // The coarse clock is a few nanoseconds to read and fine enough for the cap.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const uint64_t now = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    if (!force && now - LastFrame_ < FrameMilliseconds) return;
    LastFrame_ = now;
    if (!Active_) return;
    CheckSignals();
    if (TooSmall_) return;
    ScreenFrame frame;
    frame.Cells = Memory_;
    frame.Rows = Rows_;
    frame.ProgramFont = ProgramFont_;
    frame.Blinking = Blinking_;
    frame.CursorVisible = CursorVisible_ && CursorColumn_ >= 1 && CursorColumn_ <= ScreenColumns &&
                          CursorRow_ >= 1 && CursorRow_ <= Rows_;
    frame.CursorBlock = CursorBlock_;
    frame.CursorColumn = CursorColumn_;
    frame.CursorRow = CursorRow_;
    Out_.clear();
    Writer_.Render(frame, Out_);
    if (!Out_.empty()) WriteAll(TtyFd, Out_.data(), Out_.size());
  }

  bool ResetMouse() override {
    Buttons_ = Pressed_ = 0;
    return MouseOffered_;
  }
  // The terminal draws its own pointer; there is nothing to hide.
  void SetPointerVisible(bool) override {}
  void ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) override {
    Pump(1);   // a page loop polls without pause; this keeps it from spinning
    Present(false);
    // A press released before this poll (both reports came in one read) is
    // shown once, where it happened, so a quick click is never lost.
    const bool latched = (Pressed_ & ~Buttons_) != 0;
    const int column = std::clamp(latched ? PressColumn_ : MouseColumn_, 1, ScreenColumns);
    const int row = std::clamp(latched ? PressRow_ : MouseRow_, 1, Rows_);
    x = static_cast<uint16_t>((column - 1) * 8);
    y = static_cast<uint16_t>((row - 1) * 8);
    // While the screen is not shown nothing on it can be clicked.
    buttons = TooSmall_ ? 0 : static_cast<uint8_t>(latched ? Pressed_ : Buttons_);
    Pressed_ = 0;
  }
  void SetMouseSensitivity(uint16_t, uint16_t, uint16_t) override {}

  bool KeyAvailable() override {
    Pump(0);
    Present(false);
    return !Keys_.empty();
  }
  uint8_t ReadKey() override {
    Present(true);
    while (Keys_.empty()) {
      Pump(Decoder_.Pending() ? static_cast<int>(EscapeMilliseconds) : 250);
      Present(false);
    }
    const uint8_t code = Keys_.front();
    Keys_.pop_front();
    return code;
  }
  KeyEventInfo LastKeyEvent() override {
    Pump(0);
    return LastKey_;
  }

  void Sound(unsigned) override {
    if (Active_) WriteAll(TtyFd, "\a", 1);
  }
  void NoSound() override {}
  void Delay(unsigned milliseconds) override {
    Present(true);
    const uint64_t until = NowMilliseconds() + milliseconds;
    for (;;) {
      const uint64_t now = NowMilliseconds();
      if (now >= until) break;
      Pump(static_cast<int>(std::min<uint64_t>(until - now, EscapeMilliseconds)));
      Present(false);
    }
  }
  uint64_t Milliseconds() override { return NowMilliseconds(); }

 private:
  void UpdateSize() {
    int columns, rows;
    if (!QuerySize(TtyFd, columns, rows)) return;
    DisplayColumns_ = columns;
    DisplayRows_ = rows;
  }

  void CheckSignals() {
    if (Resumed) {
      Resumed = 0;
      Writer_.Invalidate();
      Resized = 1;
    }
    if (!Resized && !FirstCheck_) return;
    Resized = 0;
    FirstCheck_ = false;
    UpdateSize();
    const bool small = DisplayColumns_ < ScreenColumns || DisplayRows_ < Rows_;
    if (small) {
      const std::string line = TooSmallMessage(DisplayColumns_, DisplayRows_, Rows_);
      std::string out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
      out.append(line, 0, static_cast<size_t>(std::max(DisplayColumns_ - 1, 1)));
      WriteAll(TtyFd, out.data(), out.size());
    }
    if (small || TooSmall_) Writer_.Invalidate();   // and redraw all once it fits
    TooSmall_ = small;
  }

  void Pump(int timeoutMs) {
    if (!Active_) return;
    CheckSignals();
    pollfd p{TtyFd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    const uint64_t now = NowMilliseconds();
    if (ready > 0) {
      uint8_t buffer[1024];
      const ssize_t n = read(TtyFd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        raise(SIGHUP);   // the terminal is gone
        return;
      }
      if (n > 0) {
        Decoder_.Feed(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n)));
        LastByte_ = now;
      }
    }
    if (Decoder_.Pending() && now - LastByte_ >= EscapeMilliseconds) Decoder_.Timeout();
    TerminalEvent e;
    while (Decoder_.Next(e)) {
      if (e.Type == TerminalEvent::Kind::Mouse) {
        MouseColumn_ = e.Column;
        MouseRow_ = e.Row;
        if (e.Buttons & ~Buttons_) {
          Pressed_ = e.Buttons;
          PressColumn_ = e.Column;
          PressRow_ = e.Row;
        }
        Buttons_ = e.Buttons;
      } else {
        for (int i = 0; i < e.CodeCount; ++i) Keys_.push_back(e.Codes[i]);
        LastKey_ = {e.ScanCode, e.Alt};
      }
    }
  }

  uint8_t Memory_[TextMemorySize];
  int Rows_ = StandardScreenRows;
  int DisplayColumns_ = ScreenColumns, DisplayRows_ = StandardScreenRows;
  bool Active_ = false;
  bool FirstCheck_ = true;
  bool TooSmall_ = false;
  bool ProgramFont_ = false;
  bool Blinking_ = true;
  bool CursorVisible_ = true, CursorBlock_ = false;
  int CursorColumn_ = 1, CursorRow_ = 1;
  uint64_t LastFrame_ = 0;
  uint64_t LastByte_ = 0;
  TerminalOutputWriter Writer_;
  std::string Out_;
  TerminalInputDecoder Decoder_;
  std::deque<uint8_t> Keys_;
  KeyEventInfo LastKey_;
  bool MouseOffered_;
  int MouseColumn_ = 1, MouseRow_ = 1;
  uint8_t Buttons_ = 0;
  uint8_t Pressed_ = 0;  // buttons pressed since the last poll
  int PressColumn_ = 1, PressRow_ = 1;
};

Terminal* Instance = nullptr;

void EndAtExit() {
  if (Instance) Instance->EndSession();
}

}  // namespace

std::string TooSmallMessage(int columns, int rows, int neededRows) {
  char line[128];
  std::snprintf(line, sizeof line, "Terminale troppo piccolo (%dx%d): servono almeno %dx%d caratteri.", columns,
                rows, ScreenColumns, neededRows);
  return line;
}

TerminalSize ProbeTerminal() {
  TerminalSize size;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return size;
  size.Available = QuerySize(fd, size.Columns, size.Rows);
  close(fd);
  return size;
}

bool TerminalFitsScreen() {
  const TerminalSize size = ProbeTerminal();
  return size.Available && size.Columns >= ScreenColumns && size.Rows >= StandardScreenRows;
}

Platform* TerminalPlatform(std::string* why) {
  if (Instance) return Instance;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::string("/dev/tty: ") + std::strerror(errno);
    return nullptr;
  }
  bool mouse = LoadTerminfo(fd) && TerminfoString("kmous") != nullptr;
  if (!mouse) {   // a terminal type without a mouse entry may still be an xterm alike
    const char* term = std::getenv("TERM");
    mouse = term && (std::strstr(term, "xterm") || std::strstr(term, "tmux") || std::strstr(term, "screen") ||
                     std::strstr(term, "rxvt") || std::strstr(term, "kitty") || std::strstr(term, "alacritty"));
  }
  TtyFd = fd;
  Instance = new Terminal(mouse);   // lives until the process ends
  std::atexit(EndAtExit);
  return Instance;
}

}  // namespace quorlin
