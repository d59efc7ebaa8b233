// Descriptors handed to the closing thread: closed by the end of its life,
// and at once where no such thread is alive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/deferred_close.h"

namespace quorlin {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

std::vector<int> OpenSome(int n) {
  std::vector<int> fds;
  for (int i = 0; i < n; ++i) fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  return fds;
}

TEST(DeferredCloses, EveryDescriptorIsClosedByTheEnd) {
  // Fewer than a batch, a batch and more, and more than are ever held back.
  for (const int n : {1, 32, 100, 700}) {
    std::vector<int> fds = OpenSome(n);
    {
      DeferredCloses closes;
      for (int fd : fds) CloseDeferred(fd);
    }
    for (int fd : fds) EXPECT_FALSE(IsOpen(fd)) << n << " descriptors, " << fd << " still open";
  }
}

TEST(DeferredCloses, WithoutOneTheCloseIsAtOnce) {
  const int fd = OpenSome(1)[0];
  ASSERT_TRUE(IsOpen(fd));
  CloseDeferred(fd);
  EXPECT_FALSE(IsOpen(fd));
  CloseDeferred(-1);  // nothing to close
}

}  // namespace
}  // namespace quorlin
