/*
 * Moves whole texts through descriptors 0 and 1, looping over short reads and writes, retrying
 * after interruptions and polling when a descriptor is non-blocking.
 */
#include "platform/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quorlin {

namespace {
// A descriptor left non-blocking by whoever started the program: wait until
// it is ready instead of failing.
bool WaitUntilReady(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, -1) >= 0 || errno == EINTR;
}
}  // namespace

bool ReadStandardInput(size_t limit, std::string& text, int& error) {
  text.clear();
  char buffer[65536];
  // Exactly limit bytes still reads on to find the end. A longer text also returns true, so the
  // caller compares sizes: with limit 100000, two full reads stop at 131072.
  while (text.size() <= limit) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(0, POLLIN))) {
      continue;
    } else {
      error = errno;
      return false;
    }
  }
  return true;
}

bool WriteStandardOutput(std::string_view text, int& error) {
  while (!text.empty()) {
    const ssize_t n = ::write(1, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(1, POLLOUT)))) {
      continue;
    } else {
      // A write that returns 0 sets no errno, so EIO stands for it.
      error = n < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

}  // namespace quorlin
