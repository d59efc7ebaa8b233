// WriteAll against the ways a write stops short: a pipe that takes only part
// of the text, a non-blocking descriptor, a signal in the middle, a reader
// that has gone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/descriptor_io.h"
#include "tests/support/child_process.h"

namespace quorlin {
namespace {

void Tick(int) {}

// Larger than a pipe holds, so the writer waits on a slow reader.
std::string Text() {
  std::string text(1 << 20, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

TEST(WriteAll, EveryByteArrivesInOrder) {
  for (const bool nonBlocking : {false, true}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    if (nonBlocking) ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    // A timer signal without SA_RESTART: a write that has moved nothing
    // fails with EINTR.
    struct sigaction tick {}, before{};
    tick.sa_handler = Tick;
    ::sigaction(SIGALRM, &tick, &before);
    itimerval every{{0, 200}, {0, 200}}, off{};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    std::string got;
    std::thread reader([&] {
      // Slowly, in small pieces: the writer sees short writes and a full pipe.
      char piece[1000];
      for (ssize_t n; (n = ::read(ends[0], piece, sizeof piece)) != 0;) {
        if (n > 0) got.append(piece, static_cast<size_t>(n));
        if (got.size() % 64000 < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const std::string text = Text();
    EXPECT_TRUE(WriteAll(ends[1], text)) << nonBlocking;
    ::close(ends[1]);
    reader.join();
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    ::close(ends[0]);
    EXPECT_TRUE(got == text) << "non-blocking " << nonBlocking << ": " << got.size() << " bytes of " << text.size();
  }
}

TEST(WriteAll, AReaderGoneIsARefusalWithItsError) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const testing::ChildOutcome outcome = testing::RunInChild([&](auto write) {
    ::signal(SIGPIPE, SIG_IGN);
    const bool written = WriteAll(ends[1], "text");
    write(std::to_string(written) + " " + std::to_string(errno));
    return 0;
  });
  ::close(ends[1]);
  EXPECT_EQ(outcome.text, "0 " + std::to_string(EPIPE));
}

}  // namespace
}  // namespace quorlin
