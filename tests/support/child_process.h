// Part of a test run in a child process: as another user, under a resource
// limit, or where a failure ends the process. The child hands its findings
// back as text.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace quorlin::testing {

// Reads the descriptor to its end and closes it.
inline std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return s;
}

// The exit code, or 128 + the signal that ended the process.
inline int WaitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ChildOutcome {
  int code = -1;     // as WaitStatus gives it
  std::string text;  // what the child wrote
};

// Runs body in a child, which writes its findings with `write` and returns
// its exit code; nothing of the child returns to the test but these.
template <typename Body>
ChildOutcome RunInChild(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(fds[0]);
    const auto write = [fd = fds[1]](std::string_view text) {
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
      }
    };
    _exit(body(write));
  }
  ::close(fds[1]);
  ChildOutcome outcome;
  outcome.text = Drain(fds[0]);
  outcome.code = WaitStatus(pid);
  return outcome;
}

}  // namespace quorlin::testing
