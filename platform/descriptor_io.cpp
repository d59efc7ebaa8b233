/*
 * Blocking-style writes on descriptors that may be non-blocking: WriteAll loops over the unwritten
 * rest and sleeps in WaitUntilReady while the descriptor is full.
 */
#include "platform/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quorlin {

bool WaitUntilReady(int fd, short events) {
  pollfd p{fd, events, 0};
  // A signal counts as ready, since the caller just retries its write.
  return ::poll(&p, 1, -1) >= 0 || errno == EINTR;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(fd, POLLOUT)))) {
      continue;
    } else {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace quorlin
