/*
 * Reads descriptor 0 directly: one block, one block within a time limit, or everything copied to
 * another descriptor. Each way goes through ReadSome, which repeats interrupted reads and waits on
 * a non-blocking input, so callers see bytes, the end or an error number.
 */
#include "platform/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace quorlin {

namespace {

// One read of standard input into buffer, waiting where it would block:
// the bytes read, 0 at its end, -1 with errno in error on a failure.
ssize_t ReadSome(char* buffer, size_t size, int& error) {
  for (;;) {
    const ssize_t n = ::read(0, buffer, size);
    if (n >= 0) return n;
    // EAGAIN means only that a non-blocking input is empty for now; taken as a failure, it would
    // cut the text short.
    if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(0, POLLIN))) continue;
    error = errno;
    return -1;
  }
}

}  // namespace

bool ReadStandardInputOnce(char* buffer, size_t size, size_t& count, int& error) {
  const ssize_t n = ReadSome(buffer, size, error);
  count = n > 0 ? static_cast<size_t>(n) : 0;
  return n >= 0;
}

InputWait ReadStandardInputFor(int timeoutMs, char* buffer, size_t size, size_t& count, int& error) {
  count = 0;
  pollfd p{0, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeoutMs);
    // A hang-up without data also ends the wait; the read that follows tells the end from a
    // failure.
    if (ready > 0) break;
    if (ready == 0) return InputWait::Quiet;
    if (errno != EINTR) {
      error = errno;
      return InputWait::Failed;
    }
  }
  const ssize_t n = ReadSome(buffer, size, error);
  if (n < 0) return InputWait::Failed;
  count = static_cast<size_t>(n);
  return n ? InputWait::Bytes : InputWait::End;
}

bool CopyStandardInput(int to, int& error) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ReadSome(buffer, sizeof buffer, error);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)))) {
      error = errno;
      return false;
    }
  }
}

}  // namespace quorlin
