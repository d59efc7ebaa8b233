#include "platform/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/pending_files.h"

namespace quorlin {

namespace {

// The ending signals wait while the file is made and registered, and while
// it is renamed and forgotten: a signal between the two steps would leave a
// file behind, or remove a name no longer ours.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  ~EndSignalsHeld() {
    const int savedErrno = errno;
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    errno = savedErrno;
  }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

bool TemporaryFile::Create(std::string pattern) {
  Remove();
  EndSignalsHeld held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat made {};
  if (::fstat(fd, &made) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    ::close(fd);
    errno = error;
    return false;
  }
  fd_ = fd;
  path_ = std::move(pattern);
  made_ = true;
  device_ = made.st_dev;
  inode_ = made.st_ino;
  slot_ = HoldPendingFile(path_.c_str());
  return true;
}

bool TemporaryFile::TakeOwnerAndMode(const struct stat& of) {
  // Owner first: changing it may clear the set-id bits that fchmod then sets.
  if (::fchown(fd_, of.st_uid, of.st_gid) != 0) (void)!::fchown(fd_, static_cast<uid_t>(-1), of.st_gid);
  struct stat made {};
  if (::fstat(fd_, &made) != 0) return false;
  mode_t mode = of.st_mode & 07777;
  if (made.st_uid != of.st_uid) mode &= ~S_ISUID;
  if (made.st_gid != of.st_gid) mode &= ~S_ISGID;
  return ::fchmod(fd_, mode) == 0;
}

bool TemporaryFile::Close() {
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

bool TemporaryFile::IsAt(const std::string& name) const {
  struct stat named {};
  return made_ && ::lstat(name.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
}

bool TemporaryFile::RenameOver(const std::string& target) {
  EndSignalsHeld held;
  if (::rename(path_.c_str(), target.c_str()) != 0) return false;
  Disown();
  return true;
}

void TemporaryFile::Disown() {
  path_.clear();
  ReleasePendingFile(slot_);
  slot_ = -1;
}

void TemporaryFile::Remove() {
  const int savedErrno = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  Disown();
  errno = savedErrno;
}

}  // namespace quorlin
