// Services of the running process for runs over many files.
#pragma once
#include <atomic>
#include <csignal>
#include <thread>

namespace quorlin {

// The processors this process may run on (at least 1).
unsigned ProcessorCount();

// A closed reader of standard output or standard error makes writes fail
// instead of ending the process while files are half written.
void IgnoreBrokenPipe();

// The ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) while several
// threads write files. A handler would end the process while another
// thread sits between making a temporary file and putting it in place, so
// the signals are held back from every thread and only noted: the run stops
// taking files, lets each worker finish the one it holds, and then ends the
// process by the signal. Threads started while the watch lives inherit the
// held signals.
class EndSignalWatch {
 public:
  EndSignalWatch();
  ~EndSignalWatch();  // stops watching; a signal noted meanwhile stays pending
  EndSignalWatch(const EndSignalWatch&) = delete;
  EndSignalWatch& operator=(const EndSignalWatch&) = delete;

  // The signal that came, 0 while none did.
  int Signal() const { return signal_.load(); }
  const std::atomic<int>& SignalFlag() const { return signal_; }

  // Ends the process by the signal that came, with its default action (the
  // temporary files still registered are removed first). Returns if none did.
  void EndIfSignalled();

 private:
  void Watch();
  sigset_t ending_{}, saved_{};
  int signalFd_ = -1, wakeFd_ = -1;
  std::atomic<int> signal_{0};
  std::thread watcher_;
};

}  // namespace quorlin
