// The real binary started as a script starts it: arguments, a working
// directory, standard input from a pipe, standard output and standard error
// caught, and the exit status (128 + the signal when a signal ended it).
// For the tests that are told where the binary is (RUNS_PROGRAM).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"

namespace quorlin::testing {

struct Result {
  int code = -1;
  std::string out, err;
};

struct RunOptions {
  std::string input;                 // fed to standard input, then its end
  const char* stdoutPath = nullptr;  // standard output goes there instead of a pipe
  bool unprivileged = false;         // as the user nobody when run as root
  bool stderrTerminal = false;       // standard error is a pseudo-terminal
  bool stdoutReadOnce = false;       // its reader takes one read and goes, as `| head -c1`
  const char* binary = QUORLIN_BINARY;
  rlim_t addressSpace = 0;           // a limit on its memory (RLIMIT_AS) in bytes; 0: none
};

constexpr uid_t NobodyId = 65534;

// Starts the program on the three pipes (err may be a terminal's pair); the
// caller closes the ends it does not use.
inline pid_t StartQuorlin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const RunOptions& o, int in[2], int out[2], int err[2]) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A run that waits where it must not fails instead of hanging the test.
    ::alarm(60);
    // As a user's shell would start it, whatever this test changed.
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], 0);
    if (o.stdoutPath) {
      const int fd = ::open(o.stdoutPath, O_WRONLY);
      ::dup2(fd, 1);
    } else {
      ::dup2(out[1], 1);
    }
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (o.stderrTerminal) ::setsid();
    if (o.unprivileged && ::geteuid() == 0 && (::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)) _exit(125);
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    if (o.addressSpace) {
      const rlimit limit{o.addressSpace, o.addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    std::vector<char*> argv{const_cast<char*>(o.binary)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(o.binary, argv.data());
    _exit(127);
  }
  return pid;
}

inline Result RunQuorlin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                         const RunOptions& o = {}) {
  // The program may end without reading all of its input.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  if (o.stderrTerminal) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return {};
    err[0] = terminal;
    err[1] = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  } else if (::pipe(err) != 0) {
    return {};
  }
  const pid_t pid = StartQuorlin(args, cwd, o, in, out, err);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Standard input is written by a thread of its own: a large input must not
  // wait for the program to drain its output first.
  std::thread feeder([&] {
    for (size_t done = 0; done < o.input.size();) {
      const ssize_t n = ::write(in[1], o.input.data() + done, o.input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(in[1]);
  });
  Result r;
  std::thread errors([&] { r.err = Drain(err[0]); });
  if (o.stdoutReadOnce) {
    char first[1];
    const ssize_t n = ::read(out[0], first, sizeof first);
    ::close(out[0]);
    if (n > 0) r.out.assign(first, static_cast<size_t>(n));
  } else {
    r.out = Drain(out[0]);
  }
  r.code = WaitStatus(pid);
  feeder.join();
  errors.join();
  return r;
}

inline std::string Slurp(const std::filesystem::path& p) { return ReadFile(p); }

// WriteFile, its directories made first.
inline void Spit(const std::filesystem::path& p, const std::string& s) {
  std::filesystem::create_directories(p.parent_path());
  WriteFile(p, s);
}

}  // namespace quorlin::testing
