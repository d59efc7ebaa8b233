/*
 * Counts the processors open to the process, and holds the ending signals back while several
 * threads write. The constructor blocks the signals first and then starts a watcher thread, so the
 * watcher and the threads its caller starts later inherit the mask. The watcher takes one signal
 * from a signalfd, notes it in signal_ and ends; the owner polls that value, and EndIfSignalled or
 * the destructor delivers the signal.
 */
#include "platform/process.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/pending_files.h"
#include "platform/temporary_file.h"

namespace quorlin {

unsigned ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    // The affinity mask can be narrower than the machine: a process pinned to 2 of 8 processors
    // gets 2.
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

void IgnoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

EndSignalWatch::EndSignalWatch() {
  sigemptyset(&ending_);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending_, s);
  // Blocked before the signalfd is read: an unblocked signal would take its normal course and
  // never reach the descriptor.
  pthread_sigmask(SIG_BLOCK, &ending_, &saved_);
  signalFd_ = ::signalfd(-1, &ending_, SFD_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (signalFd_ < 0 || wakeFd_ < 0) {
    // Without them the handlers of the pending files act as before.
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    return;
  }
  watcher_ = std::thread([this] { Watch(); });
  NoteEndSignalsBlockedEverywhere(true);
}

void EndSignalWatch::Watch() {
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake is looked at first: a signal that came with it is left unread and so stays pending.
    if (fds[1].revents) return;
    signalfd_siginfo info;
    if (fds[0].revents && ::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      signal_.store(static_cast<int>(info.ssi_signo));
      return;
    }
  }
}

EndSignalWatch::~EndSignalWatch() {
  NoteEndSignalsBlockedEverywhere(false);
  if (watcher_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    watcher_.join();
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
  const int s = signal_.load();
  if (s) ::raise(s);  // pending until the signals are let through below
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void EndSignalWatch::EndIfSignalled() {
  const int s = signal_.load();
  if (!s) return;
  RemovePendingFiles();
  ::signal(s, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, s);
  ::raise(s);
  // The raised signal was blocked until here, so it arrives only now, with the files removed and
  // the default action set.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + s);  // the signal did not end the process after all
}

}  // namespace quorlin
