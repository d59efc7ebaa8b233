#include "platform/deferred_close.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlin {

namespace {

struct Closer {
  std::mutex mutex;
  std::condition_variable more;
  std::vector<int> waiting;
  bool active = false, ending = false;
  std::thread thread;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // Woken for a batch, or after a while for what came meanwhile: no
      // wake-up for every descriptor.
      more.wait_for(lock, std::chrono::milliseconds(20), [&] { return ending || waiting.size() >= Batch; });
      std::vector<int> now;
      now.swap(waiting);
      const bool last = ending;
      lock.unlock();
      for (int fd : now) ::close(fd);
      if (last) return;
      lock.lock();
    }
  }

  static constexpr size_t Batch = 32;
  // Past this many the caller closes its own: descriptors are a limited good.
  static constexpr size_t Most = 512;
};

Closer& TheCloser() {
  static Closer closer;
  return closer;
}

}  // namespace

DeferredCloses::DeferredCloses() {
  Closer& c = TheCloser();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.active) return;
  try {
    c.thread = std::thread([&c] { c.Run(); });
    c.active = true;
    c.ending = false;
  } catch (const std::system_error&) {
    // No thread: every close stays where it is asked.
  }
}

DeferredCloses::~DeferredCloses() {
  Closer& c = TheCloser();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.active) return;
    c.active = false;
    c.ending = true;
  }
  c.more.notify_one();
  c.thread.join();
  // Any handed over after the thread's last round.
  for (int fd : c.waiting) ::close(fd);
  c.waiting.clear();
}

void CloseDeferred(int fd) {
  if (fd < 0) return;
  Closer& c = TheCloser();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.active && c.waiting.size() < Closer::Most) {
      c.waiting.push_back(fd);
      if (c.waiting.size() == Closer::Batch) c.more.notify_one();
      return;
    }
  }
  ::close(fd);
}

}  // namespace quorlin
