#include "platform/terminal_session.h"

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor_io.h"
#include "platform/fatal_line.h"
#include "platform/pending_files.h"

namespace quorlin {

namespace {

// SIGPIPE is not among them: while the screen is up it is ignored, so a
// reader that goes away makes the write fail, and the program ends by its
// fatal line with the terminal given back.
constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t EndSignalCount = sizeof EndSignals / sizeof EndSignals[0];

// Everything the signal handlers need, in one place: plain data, filled in
// before the handlers are installed and used in them with async-signal-safe
// calls only.
struct SessionState {
  int TtyFd = -1;                           // the terminal taken: its modes
  int OutputFd = -1;                        // and where its screen is written
  bool Taken = false;                       // between TakeTerminal and GiveTerminalBack
  termios Saved{};                          // its modes before the program took it
  termios Raw{};                            // its modes while the screen is up
  volatile sig_atomic_t RawActive = 0;      // the screen is up: leaving puts Saved back
  char Enter[256] = {};                     // enters the screen: alternate screen, mouse reports
  size_t EnterLength = 0;
  char Leave[256] = {};                     // leaves it
  size_t LeaveLength = 0;
  int SavedStderr = -1;                     // the real standard error while ours is kept
  int KeptStderr = -1;                      // what was written to standard error meanwhile
  volatile sig_atomic_t Resized = 0;        // SIGWINCH came
  volatile sig_atomic_t Resumed = 0;        // back from Ctrl-Z
  volatile sig_atomic_t LostErrno = 0;      // the raw mode refused on the way back from Ctrl-Z
  struct sigaction PreviousEnd[EndSignalCount] = {};   // handlers put back at the end
  struct sigaction PreviousTstp {}, PreviousWinch{}, PreviousPipe{};
  bool HandlersInstalled = false;
  bool ExitHookSet = false;                 // GiveTerminalBack is chained to exit
};

SessionState Session;

bool SetModes(int fd, const termios& modes) {
  while (tcsetattr(fd, TCSADRAIN, &modes) != 0)
    if (errno != EINTR) return false;
  return true;
}

void LeaveScreen() {
  if (!Session.RawActive) return;
  WriteAll(Session.OutputFd, std::string_view(Session.Leave, Session.LeaveLength));
  SetModes(Session.TtyFd, Session.Saved);   // nothing more can be done if refused
  Session.RawActive = 0;
}

bool EnterScreen() {
  if (!SetModes(Session.TtyFd, Session.Raw)) return false;
  WriteAll(Session.OutputFd, std::string_view(Session.Enter, Session.EnterLength));
  Session.RawActive = 1;
  return true;
}

// Puts standard error back and shows what was kept of it.
void ReleaseStderr() {
  if (Session.SavedStderr < 0) return;
  dup2(Session.SavedStderr, 2);
  close(Session.SavedStderr);
  Session.SavedStderr = -1;
  if (Session.KeptStderr >= 0) {
    char buffer[4096];
    lseek(Session.KeptStderr, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = read(Session.KeptStderr, buffer, sizeof buffer);
      if (n <= 0) break;
      WriteAll(2, std::string_view(buffer, static_cast<size_t>(n)));
    }
    close(Session.KeptStderr);
    Session.KeptStderr = -1;
  }
}

// Without it the program still works; what it writes to standard error
// meanwhile then lands on the screen and is drawn over.
void KeepStderr() {
  if (Session.SavedStderr >= 0 || !IsTerminal(2)) return;
  const int kept = memfd_create("quorlin-stderr", MFD_CLOEXEC);
  if (kept < 0) return;
  fflush(stderr);
  Session.SavedStderr = dup(2);
  if (Session.SavedStderr < 0) {
    close(kept);
    return;
  }
  dup2(kept, 2);
  Session.KeptStderr = kept;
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
  if (EnterScreen())
    Session.Resumed = 1;
  else
    Session.LostErrno = errno ? errno : EIO;
  errno = savedErrno;
}

void OnResize(int) { Session.Resized = 1; }

void RemoveHandlers() {
  if (!Session.HandlersInstalled) return;
  for (size_t i = 0; i < EndSignalCount; ++i) sigaction(EndSignals[i], &Session.PreviousEnd[i], nullptr);
  sigaction(SIGTSTP, &Session.PreviousTstp, nullptr);
  sigaction(SIGWINCH, &Session.PreviousWinch, nullptr);
  sigaction(SIGPIPE, &Session.PreviousPipe, nullptr);
  Session.HandlersInstalled = false;
}

// All or none: a terminal whose ending signals would leave it raw is not
// taken.
bool InstallHandlers() {
  if (Session.HandlersInstalled) return true;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  size_t done = 0;
  while (done < EndSignalCount && sigaction(EndSignals[done], &sa, &Session.PreviousEnd[done]) == 0) ++done;
  bool ok = done == EndSignalCount, suspend = false, resize = false;
  if (ok) {
    sa.sa_handler = OnSuspend;
    sa.sa_flags = SA_RESTART;
    ok = suspend = sigaction(SIGTSTP, &sa, &Session.PreviousTstp) == 0;
  }
  if (ok) {
    sa.sa_handler = OnResize;
    sa.sa_flags = 0;   // interrupts a waiting poll, so the redraw is prompt
    ok = resize = sigaction(SIGWINCH, &sa, &Session.PreviousWinch) == 0;
  }
  if (ok) {
    sa.sa_handler = SIG_IGN;
    ok = sigaction(SIGPIPE, &sa, &Session.PreviousPipe) == 0;
  }
  if (!ok) {
    const int failure = errno;
    for (size_t i = 0; i < done; ++i) sigaction(EndSignals[i], &Session.PreviousEnd[i], nullptr);
    if (suspend) sigaction(SIGTSTP, &Session.PreviousTstp, nullptr);
    if (resize) sigaction(SIGWINCH, &Session.PreviousWinch, nullptr);
    errno = failure;
    return false;
  }
  Session.HandlersInstalled = true;
  return true;
}

void CopySequence(std::string_view from, char (&to)[256], size_t& length) {
  length = std::min(from.size(), sizeof to);
  std::memcpy(to, from.data(), length);
}

std::string Reason(int error) { return std::string("/dev/tty: ") + std::strerror(error); }

}  // namespace

bool TerminalModesUsable(int fd, std::string* why) {
  termios modes;
  if (tcgetattr(fd, &modes) != 0 || !SetModes(fd, modes)) {
    if (why) *why = Reason(errno);
    return false;
  }
  return true;
}

bool TakeTerminal(int fd, int outputFd, std::string_view enter, std::string_view leave, std::string* why) {
  if (Session.Taken) return true;
  termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    if (why) *why = Reason(errno);
    return false;
  }
  Session.TtyFd = fd;
  Session.OutputFd = outputFd;
  Session.Saved = saved;
  Session.Raw = saved;
  termios& raw = Session.Raw;
  // Signals stay on: Ctrl-C ends the program, Ctrl-Z suspends it.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  CopySequence(enter, Session.Enter, Session.EnterLength);
  CopySequence(leave, Session.Leave, Session.LeaveLength);
  Session.LostErrno = 0;
  if (!InstallHandlers()) {
    if (why) *why = std::string("sigaction: ") + std::strerror(errno);
    return false;
  }
  KeepStderr();
  if (!EnterScreen()) {
    const int failure = errno;
    SetModes(fd, saved);   // a part of the raw mode may have been taken
    RemoveHandlers();
    ReleaseStderr();
    if (why) *why = Reason(failure);
    return false;
  }
  Session.Taken = true;
  if (!Session.ExitHookSet) {
    std::atexit(GiveTerminalBack);
    Session.ExitHookSet = true;
  }
  return true;
}

void GiveTerminalBack() {
  if (!Session.Taken) return;
  Session.Taken = false;
  LeaveScreen();
  RemoveHandlers();
  ReleaseStderr();
}

bool TerminalTaken() { return Session.Taken; }

bool TakeResized() {
  if (!Session.Resized) return false;
  Session.Resized = 0;
  return true;
}

bool TakeResumed() {
  if (!Session.Resumed) return false;
  Session.Resumed = 0;
  return true;
}

std::string TerminalLostReason() { return Session.LostErrno ? Reason(Session.LostErrno) : std::string(); }

void TerminalFailure(const std::string& reason) {
  RemovePendingFiles();
  GiveTerminalBack();
  WriteFatalLine(reason);
  std::exit(FatalExitCode);
}

}  // namespace quorlin
