#include "platform/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace quorlin {

bool ReadStandardInput(size_t limit, std::string& text, int& error) {
  text.clear();
  char buffer[65536];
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

bool CopyStandardInput(int to, int& error) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) {
      if (!WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)))) {
        error = errno;
        return false;
      }
    } else if (n == 0) {
      return true;
    } else if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(0, POLLIN))) {
      continue;
    } else {
      error = errno;
      return false;
    }
  }
}

}  // namespace quorlin
