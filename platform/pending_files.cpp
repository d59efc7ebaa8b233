#include "platform/pending_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <unistd.h>

namespace quorlin {
namespace {

enum SlotState : int { Free = 0, Filling = 1, Held = 2 };

// One per file being written at once: parallel in-place runs and a save.
// States and names lie apart, both zero at start without start-up code: a
// slot type with an initialised member was set up by a loop that touched
// one page of every name at each start.
constexpr int SlotCount = 64;
std::atomic<int> SlotStates[SlotCount];
char SlotPaths[SlotCount][PATH_MAX];
int SlotDirectories[SlotCount];

// Descriptors of replaced files, plus one: 0 is a free slot, so the array
// needs no start-up work.
std::atomic<int> Replaced[SlotCount];

void OnEndSignal(int signal) {
  RemovePendingFiles();
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
  raise(signal);
}

}  // namespace

int HoldPendingFile(int directory, const char* path) {
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    int expected = Free;
    if (!SlotStates[i].compare_exchange_strong(expected, Filling, std::memory_order_acquire)) continue;
    std::memcpy(SlotPaths[i], path, length + 1);
    SlotDirectories[i] = directory;
    SlotStates[i].store(Held, std::memory_order_release);
    return i;
  }
  return -1;
}

void ReleasePendingFile(int slot) {
  if (slot >= 0 && slot < SlotCount) SlotStates[slot].store(Free, std::memory_order_release);
}

int HoldReplacedFile(int fd) {
  for (int i = 0; i < SlotCount; ++i) {
    int expected = 0;
    if (Replaced[i].compare_exchange_strong(expected, fd + 1, std::memory_order_acq_rel)) return i;
  }
  return -1;
}

void ReleaseReplacedFile(int slot) {
  if (slot >= 0 && slot < SlotCount) Replaced[slot].store(0, std::memory_order_release);
}

void RemovePendingFiles() {
  const int savedErrno = errno;
  for (int i = 0; i < SlotCount; ++i)
    if (SlotStates[i].load(std::memory_order_acquire) == Held) unlinkat(SlotDirectories[i], SlotPaths[i], 0);
  for (auto& held : Replaced) {
    const int fd = held.load(std::memory_order_acquire) - 1;
    if (fd < 0) continue;
    const off_t reached = lseek(fd, 0, SEEK_CUR);
    if (reached >= 0) (void)!ftruncate(fd, reached);
  }
  errno = savedErrno;
}

void InstallPendingFileHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous;
    // A signal the caller's parent chose to ignore stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &sa, nullptr);
  }
}

}  // namespace quorlin
