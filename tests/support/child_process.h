// Part of a test run in a child process: as another user, under a resource
// limit, or where a failure ends the process. The child hands its findings
// back as text.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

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

// The exit code of a child that could not become the user nobody.
inline constexpr int NoUnprivilegedUser = 125;

// RunInChild as the user nobody when the test runs as root, whom permissions
// do not stop; `owned` and all below it are nobody's first, so a refusal
// comes from the modes the test set and not from whose files they are.
// Without root the child runs as the test's own user.
template <typename Body>
ChildOutcome RunUnprivileged(const std::filesystem::path& owned, Body body) {
  return RunInChild([&](auto write) {
    if (::geteuid() != 0) return body(write);
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return NoUnprivilegedUser;
    std::error_code walk;
    bool given = ::lchown(owned.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
    for (auto e = std::filesystem::recursive_directory_iterator(owned, walk);
         given && !walk && e != std::filesystem::recursive_directory_iterator(); e.increment(walk))
      given = ::lchown(e->path().c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
    if (!given || walk || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
        ::setuid(nobody->pw_uid) != 0)
      return NoUnprivilegedUser;
    return body(write);
  });
}

}  // namespace quorlin::testing
