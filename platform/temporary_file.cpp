/*
 * Makes a randomly named file, gives it the owner and mode of another, and renames it over its
 * target or exchanges the two names. Create registers the file as pending and records its device
 * and inode, by which IsAt later recognises it. The name stays owned until RenameOver or Disown
 * gives it up; otherwise Remove, which the destructor calls too, unlinks it. EndSignalsHeld blocks
 * the ending signals around steps that must not be split.
 */
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/file_steps.h"
#include "platform/pending_files.h"

namespace quorlin {

namespace {
// While true, EndSignalsHeld skips both of its mask calls.
std::atomic<bool> blockedEverywhere{false};
}  // namespace

void NoteEndSignalsBlockedEverywhere(bool blocked) { blockedEverywhere.store(blocked); }

EndSignalsHeld::EndSignalsHeld() {
  if (blockedEverywhere.load(std::memory_order_relaxed)) return;
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
  changed_ = true;
}

EndSignalsHeld::~EndSignalsHeld() {
  if (!changed_) return;
  // A failed open or rename inside the held scope leaves its reason in errno, and the caller reads
  // it after this destructor has run.
  const int savedErrno = errno;
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  errno = savedErrno;
}

namespace {

// Six letters or digits from the kernel's random source: a name another
// user cannot guess ahead of the open. The bytes are taken from the kernel
// for many names at once, each thread its own.
std::string RandomLetters() {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr size_t Length = 6;
  thread_local unsigned char pool[Length * 42];
  thread_local size_t left = 0;
  // One fill of 252 bytes serves 42 names; left counts the bytes not yet used.
  if (left < Length) {
    size_t got = 0;
    while (got < sizeof pool) {
      const ssize_t n = ::getrandom(pool + got, sizeof pool - got, 0);
      if (n > 0) got += static_cast<size_t>(n);
      else if (errno != EINTR) break;
    }
    // Short of random bytes, the process makes the name its own.
    for (size_t i = got; i < sizeof pool; ++i) pool[i] = static_cast<unsigned char>(pool[i] ^ ::getpid());
    left = sizeof pool;
  }
  std::string letters(Length, 'a');
  // Bytes are used from the end of the pool, and none twice before a refill. Byte 61 gives '9',
  // and byte 62 starts again at 'a'.
  for (size_t i = 0; i < Length; ++i) letters[i] = Letters[pool[--left] % 62];
  return letters;
}

}  // namespace

TemporaryFile::~TemporaryFile() {
  Remove();
  if (kept_ >= 0) ::close(kept_);
}

bool TemporaryFile::Create(int directory, const std::string& prefix, mode_t mode) {
  // An object can be used again: the file of an earlier Create is removed first if it is still
  // held.
  Remove();
  if (kept_ >= 0) ::close(kept_);
  kept_ = -1;
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = prefix + RandomLetters();
    // Held until the slot is taken: a signal between the open and HoldPendingFile would leave a
    // file that no handler knows of.
    EndSignalsHeld held;
    const int fd = ::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (fd < 0) {
      // The name exists already, so another is drawn, up to 100 times; any other error ends the
      // attempt.
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
      const int error = errno;
      ::unlinkat(directory, name.c_str(), 0);
      ::close(fd);
      errno = error;
      return false;
    }
    fd_ = fd;
    directory_ = directory;
    name_ = std::move(name);
    device_ = made.st_dev;
    inode_ = made.st_ino;
    owner_ = made.st_uid;
    group_ = made.st_gid;
    mode_ = made.st_mode & 07777;
    slot_ = HoldPendingFile(directory_, name_.c_str());
    AtFileStep(FileStep::TemporaryMade);
    return true;
  }
  errno = EEXIST;
  return false;
}

bool TemporaryFile::TakeOwnerAndMode(const struct stat& of, bool ownerRequired) {
  // Owner first: changing it clears the set-id bits that fchmod then sets.
  // The status as made stands until a change of owner: only then is it
  // asked again.
  struct stat made {};
  made.st_uid = owner_;
  made.st_gid = group_;
  made.st_mode = mode_;
  if (made.st_uid != of.st_uid || made.st_gid != of.st_gid) {
    if (::fchown(fd_, of.st_uid, of.st_gid) != 0) {
      if (ownerRequired) return false;
      (void)!::fchown(fd_, static_cast<uid_t>(-1), of.st_gid);
    }
    if (::fstat(fd_, &made) != 0) return false;
  }
  // A set-id bit must not pass to a different owner or group: 04755 becomes 0755 when the owner
  // could not be taken over.
  mode_t mode = of.st_mode & 07777;
  if (made.st_uid != of.st_uid) mode &= ~S_ISUID;
  if (made.st_gid != of.st_gid) mode &= ~S_ISGID;
  if ((made.st_mode & 07777) == mode) return true;
  if (::fchmod(fd_, mode) != 0) return false;
  mode_ = mode;
  return true;
}

bool TemporaryFile::Close(bool cannotFail) {
  // Here the descriptor just moves to kept_, with no system call. Otherwise a duplicate is made
  // first, so that the real close can report its error while the inode stays in use.
  if (cannotFail && kept_ < 0) {
    kept_ = std::exchange(fd_, -1);
    return true;
  }
  if (kept_ < 0 && (kept_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) return false;
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

bool TemporaryFile::IsAt(const std::string& name) const {
  struct stat named {};
  return directory_ >= 0 && ::fstatat(directory_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(named.st_mode) && named.st_dev == device_ && named.st_ino == inode_;
}

bool TemporaryFile::RenameOver(const std::string& target) {
  // Signals wait until the slot is released, so no handler tries to remove a name the file has
  // already left.
  EndSignalsHeld held;
  if (::renameat(directory_, name_.c_str(), directory_, target.c_str()) != 0) return false;
  Disown();
  return true;
}

bool TemporaryFile::ExchangeWith(const std::string& target) {
  if (ExchangeRefused()) {
    errno = EINVAL;
    return false;
  }
  // name_ does not change, so after the exchange Remove would delete what used to be the target.
  return ::renameat2(directory_, name_.c_str(), directory_, target.c_str(), RENAME_EXCHANGE) == 0;
}

void TemporaryFile::Disown() {
  name_.clear();
  ReleasePendingFile(slot_);
  slot_ = -1;
}

// Cleans up without disturbing errno, so it can run after a failure not yet reported. It leaves
// kept_ open; the destructor or the next Create closes that.
void TemporaryFile::Remove() {
  const int savedErrno = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!name_.empty()) ::unlinkat(directory_, name_.c_str(), 0);
  Disown();
  errno = savedErrno;
}

}  // namespace quorlin
