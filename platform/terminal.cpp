/*
 * Shows the PC text screen on a Unix terminal and turns the terminal's input into keys and mouse
 * states. Most setters only record state; Present hands it with the screen memory to the writer
 * and sends the resulting bytes. Pump reads the terminal, runs the bytes through the decoder and
 * passes the events to the latch and key intake of the base class. Both call CheckFit first, which
 * follows resizes and puts up a message while the terminal is too small. BeginSession must have
 * taken the terminal before either does anything.
 */
#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor_io.h"
#include "platform/polled_platform.h"
#include "platform/terminal_input.h"
#include "platform/terminal_output.h"
#include "platform/terminal_session.h"
#include "platform/terminfo.h"

namespace quorlin {

namespace {

// How long a lone Esc waits for the rest of a sequence.
constexpr int EscapeMilliseconds = 25;

// Adds the terminal's own sequence from terminfo, or the given xterm one where terminfo has none.
void AppendCapability(const char* name, const char* fallback, std::string& out) {
  const char* value = TerminfoString(name);
  out += value ? value : fallback;
}

// A size of zero counts as unknown, and on failure the caller's values are left untouched.
bool QuerySize(int fd, int& columns, int& rows) {
  winsize ws;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

class Terminal : public PolledPlatform {
 public:
  Terminal(int inputFd, int outputFd, bool mouse) : InputFd_(inputFd), OutputFd_(outputFd), MouseOffered_(mouse) {
    for (int i = 0; i < TextMemorySize; i += 2) {
      Memory_[i] = ' ';
      Memory_[i + 1] = 0x07;
    }
  }

  void BeginSession() override {
    if (TerminalTaken()) return;
    std::string enter, leave;
    AppendCapability("smcup", "\x1b[?1049h", enter);
    // Automatic wrap goes off so that writing the last column cannot move on to the next line or
    // scroll.
    enter += "\x1b[?7l\x1b[?25l";
    // Reports of buttons (1000) and of all motion (1003), in the SGR form (1006), whose
    // coordinates are not limited to one byte.
    if (MouseOffered_) enter += "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
    enter += "\x1b[0m\x1b[H\x1b[2J";
    // Whatever undoes the session is handed over now, since EndSession passes nothing to
    // GiveTerminalBack.
    if (MouseOffered_) leave += "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
    leave += "\x1b[0m\x1b[0 q\x1b[?7h";
    AppendCapability("cnorm", "\x1b[?25h", leave);
    AppendCapability("rmcup", "\x1b[?1049l", leave);
    std::string why;
    if (!TakeTerminal(InputFd_, OutputFd_, enter, leave, &why)) TerminalFailure(why);
    // The alternate screen starts out cleared, so nothing the writer remembers as shown still
    // holds.
    Writer_.Invalidate();
    FitDue_ = true;
    UpdateSize();
  }

  void EndSession() override { GiveTerminalBack(); }

  uint8_t* TextMemory() override { return Memory_; }
  int TextRows() const override { return Rows_; }

  void SetTextMode(uint16_t mode) override {
    UpdateSize();
    Tall_ = (mode & ModeFont8x8) != 0;
    // In the taller mode 43 display rows give 43 and 60 give 50; 20 give 25, which CheckFit then
    // finds too many.
    Rows_ = Tall_ ? std::clamp(DisplayRows_, StandardScreenRows, MaxScreenRows) : StandardScreenRows;
    // All 50 rows are cleared, not just those in use, so rows that a later resize uncovers hold
    // blanks unless something was written there.
    for (int i = 0; i < TextMemorySize; i += 2) {
      Memory_[i] = ' ';
      Memory_[i + 1] = 0x07;
    }
    ProgramFont_ = false;
    Blinking_ = true;
    // The rows needed have changed: a line that said the terminal was too
    // small may no longer hold.
    FitDue_ = true;
  }
  // The glyphs are not used; the writer is only told that a program font is active, until the next
  // SetTextMode.
  void LoadFont(const uint8_t*, int) override { ProgramFont_ = true; }
  void SetBlinking(bool on) override { Blinking_ = on; }
  void SetCursorShape(CursorShape shape) override {
    const int start = shape.Start & 0x1F, end = shape.End & 0x1F;
    // Values up to 7 are in the 8-line scale the adapter stretches.
    const int height = end < 8 ? 8 : 16;
    // Bit 5 of the start line hides the cursor, as on the PC's adapter.
    CursorVisible_ = !(shape.Start & 0x20) && start <= end && start < height;
    CursorBlock_ = (end - start + 1) * 2 >= height;
  }
  // Any position is accepted; Present hides the cursor while it lies outside the screen.
  void SetCursorPosition(int column, int row) override {
    CursorColumn_ = column;
    CursorRow_ = row;
  }

  void Present(bool force) override {
    // The frame check comes first, so an unforced call that is too early costs one clock read.
    if (!FrameDue(force) || !TerminalTaken()) return;
    CheckFit();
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
    // An empty result means there is nothing to send.
    if (!Out_.empty()) WriteAll(OutputFd_, Out_);
  }

  bool ResetMouse() override {
    Latch_.Reset();
    return MouseOffered_;
  }
  // The terminal draws its own pointer; there is nothing to hide.
  void SetPointerVisible(bool) override {}
  void SetMouseSensitivity(uint16_t, uint16_t, uint16_t) override {}

  // The pitch is ignored: any sound becomes one bell.
  void Sound(unsigned) override { Bell(); }
  void NoSound() override {}

 private:
  void Bell() override {
    if (TerminalTaken()) WriteAll(OutputFd_, "\a");
  }

  bool ScreenShown() const override { return !TooSmall_; }

  int LongestWait(int milliseconds) override {
    // With an unfinished sequence pending, ReadKey's wait of 250 ms shrinks to 25, so a lone Esc
    // is settled promptly.
    return Decoder_.Pending() ? std::min(milliseconds, EscapeMilliseconds) : milliseconds;
  }

  void UpdateSize() {
    int columns, rows;
    // When the size cannot be read, the last known one stays in force.
    if (!QuerySize(OutputFd_, columns, rows)) return;
    DisplayColumns_ = columns;
    DisplayRows_ = rows;
  }

  // Whether the screen fits the terminal, after a resize, a resume or a
  // change of mode; the taller mode takes the rows there are.
  void CheckFit() {
    if (TakeResumed()) {
      // After a resume the terminal may show anything, so the next frame must be drawn in full.
      Writer_.Invalidate();
      FitDue_ = true;
    }
    if (TakeResized()) FitDue_ = true;
    if (!FitDue_) return;
    FitDue_ = false;
    UpdateSize();
    if (Tall_) Rows_ = std::clamp(DisplayRows_, StandardScreenRows, MaxScreenRows);
    const bool small = DisplayColumns_ < ScreenColumns || DisplayRows_ < Rows_;
    if (small) {
      const std::string line = TooSmallMessage(DisplayColumns_, DisplayRows_, Rows_);
      std::string out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
      // Cut to one column less than the width, but at least one character: 40 columns show 39.
      out.append(line, 0, static_cast<size_t>(std::max(DisplayColumns_ - 1, 1)));
      WriteAll(OutputFd_, out);
    }
    // The message has overwritten the screen, so what the writer remembers no longer matches it.
    if (small || TooSmall_) Writer_.Invalidate();   // and redraw all once it fits
    TooSmall_ = small;
  }

  void Pump(int timeoutMs, KeyIntake::Overflow overflow) override {
    if (!TerminalTaken()) return;
    const std::string lost = TerminalLostReason();
    if (!lost.empty()) TerminalFailure(lost);
    // Checked on each round, so a resize can change TextRows and end a WaitForInput even when no
    // key comes.
    CheckFit();
    pollfd p{InputFd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // Read after the poll, so that the time spent waiting counts towards the Esc limit.
    const uint64_t now = MonotonicMilliseconds();
    if (ready > 0) {
      uint8_t buffer[1024];
      const ssize_t n = read(InputFd_, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        raise(SIGHUP);   // the terminal is gone
        return;
      }
      if (n > 0) {
        Decoder_.Feed(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n)));
        LastByte_ = now;
      }
    }
    // An Esc read at 1000 ms with nothing after it is given up by the first Pump that gets here at
    // 1025 or later.
    if (Decoder_.Pending() && now - LastByte_ >= EscapeMilliseconds) Decoder_.Timeout();
    TerminalEvent e;
    bool lostKey = false;
    while (Decoder_.Next(e)) {
      if (e.Type == TerminalEvent::Kind::Mouse) {
        Latch_.Report(e.Column, e.Row, e.Buttons);
      } else if (!Keys_.Report(e.Key())) {
        lostKey = true;
      }
    }
    // Several keys lost in one round give a single beep.
    if (lostKey) Bell();
    // Runs even when nothing was read, so keys still waiting from earlier move up once the buffer
    // has room.
    QueueKeys(overflow);
  }


  const int InputFd_, OutputFd_;
  uint8_t Memory_[TextMemorySize];
  int Rows_ = StandardScreenRows;
  bool Tall_ = false;
  int DisplayColumns_ = ScreenColumns, DisplayRows_ = StandardScreenRows;
  // Set when the display or the rows needed may have changed; CheckFit does its work only then.
  bool FitDue_ = true;
  bool TooSmall_ = false;
  bool ProgramFont_ = false;
  bool Blinking_ = true;
  bool CursorVisible_ = true, CursorBlock_ = false;
  int CursorColumn_ = 1, CursorRow_ = 1;
  uint64_t LastByte_ = 0;
  TerminalOutputWriter Writer_;
  std::string Out_;
  TerminalInputDecoder Decoder_;
  const bool MouseOffered_;
};

// The one backend on /dev/tty; those made by TerminalPlatformOn are not recorded here.
Terminal* Instance = nullptr;

}  // namespace

std::string TooSmallMessage(int columns, int rows, int neededRows) {
  char line[128];
  std::snprintf(line, sizeof line, "Terminale troppo piccolo (%dx%d): servono almeno %dx%d caratteri.", columns,
                rows, ScreenColumns, neededRows);
  return line;
}

TerminalSize ProbeTerminal() {
  TerminalSize size;
  // The controlling terminal is asked directly, so the answer holds even with standard input and
  // output redirected.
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
  // Only a success is remembered: after a failure the next call tries again.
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
  // A terminal whose modes cannot be set would be left half taken: the
  // plain face or the mouse message is shown instead.
  if (!TerminalModesUsable(fd, why)) {
    close(fd);
    return nullptr;
  }
  Instance = new Terminal(fd, fd, mouse);   // lives until the process ends
  return Instance;
}

// Makes a new backend on each call, owned by the caller. It does not close the descriptors, which
// remain the caller's.
std::unique_ptr<Platform> TerminalPlatformOn(int inputFd, int outputFd, bool mouse) {
  return std::make_unique<Terminal>(inputFd, outputFd, mouse);
}

}  // namespace quorlin
