#include "engine/in_place_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pending_files.h"

namespace quorlin {

namespace {

// The ending signals wait while a temporary file is made and registered, or
// renamed and forgotten: no signal falls between the two steps.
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

 private:
  sigset_t saved_;
};

// Writes all of text from the descriptor's offset `at`.
void WriteAll(int fd, std::string_view text, off_t at, const std::string& name) {
  const char* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    const ssize_t put = ::pwrite(fd, p, n, at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      ThrowFileError("Scrittura non riuscita", name);
    }
    p += put;
    at += put;
    n -= static_cast<size_t>(put);
  }
}

void CloseOrThrow(int& fd, const std::string& name) {
  const int r = ::close(fd);
  fd = -1;
  if (r != 0) ThrowFileError("Chiusura non riuscita", name);
}

}  // namespace

bool NamesOpenedFile(const std::string& name, const FileIdentity& file) {
  struct stat st {};
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
  return static_cast<uint64_t>(st.st_dev) == file.Device && static_cast<uint64_t>(st.st_ino) == file.Inode;
}

InPlaceFile::~InPlaceFile() {
  Discard();
  if (targetFd_ >= 0) ::close(targetFd_);
}

bool InPlaceFile::Prepare(const std::string& name, const FileIdentity& asRead) {
  name_ = name;
  asRead_ = asRead;
  char resolved[PATH_MAX];
  if (targetFd_ >= 0 || !asRead.Regular || !::realpath(name.c_str(), resolved)) return false;
  target_ = resolved;
  // Write permission on the file itself, whatever its directory allows.
  targetFd_ = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (targetFd_ < 0) return false;
  struct stat st {};
  if (::fstat(targetFd_, &st) != 0 || IdentityOf(st) != asRead) {
    ::close(targetFd_);
    targetFd_ = -1;
    return false;
  }
  temp_ = target_.substr(0, target_.rfind('/') + 1) + ".quorlin-XXXXXX";
  int made = 0;
  {
    EndSignalsHeld held;
    tempFd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    made = tempFd_ >= 0 ? 0 : errno;
    if (tempFd_ >= 0) pendingSlot_ = HoldPendingFile(temp_.c_str());
  }
  if (tempFd_ < 0) {
    temp_.clear();
    // A directory this process may not write: the file is written directly.
    return made == EACCES || made == EPERM;
  }
  // Owner and group where the system allows, then the mode (a change of
  // owner clears the set-id bits).
  if (::fchown(tempFd_, st.st_uid, st.st_gid) != 0) (void)!::fchown(tempFd_, static_cast<uid_t>(-1), st.st_gid);
  (void)!::fchmod(tempFd_, st.st_mode & 07777);
  return true;
}

bool InPlaceFile::StillTheFileRead() const {
  struct stat st {};
  return ::lstat(target_.c_str(), &st) == 0 && IdentityOf(st) == asRead_;
}

bool InPlaceFile::Commit(std::string_view text) {
  if (targetFd_ < 0) return false;
  if (tempFd_ < 0) return WriteDirectly(text);
  WriteAll(tempFd_, text, 0, name_);
  // The name must still be the file written: one put in its place is not
  // moved over the target.
  struct stat own {}, named {};
  const bool ours = ::fstat(tempFd_, &own) == 0 && ::lstat(temp_.c_str(), &named) == 0 &&
                    own.st_dev == named.st_dev && own.st_ino == named.st_ino;
  CloseOrThrow(tempFd_, name_);
  if (!ours || !StillTheFileRead()) {
    Discard();
    return false;
  }
  int renamed;
  {
    EndSignalsHeld held;
    renamed = ::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno;
    if (renamed == 0) {
      ReleasePendingFile(pendingSlot_);
      pendingSlot_ = -1;
      temp_.clear();
    }
  }
  if (renamed != 0) {
    Discard();
    // A sticky directory lets only the owner replace the file, not a writer.
    return (renamed == EPERM || renamed == EACCES) && WriteDirectly(text);
  }
  ::close(targetFd_);
  targetFd_ = -1;
  // Between the check and the rename the name can still be swapped by
  // someone who can write the directory (who could replace the file as well):
  // what was put in place is then not this text, and the run must not say it was.
  struct stat placed {};
  return ::lstat(target_.c_str(), &placed) == 0 && placed.st_dev == own.st_dev && placed.st_ino == own.st_ino;
}

bool InPlaceFile::WriteDirectly(std::string_view text) {
  struct stat st {};
  if (::fstat(targetFd_, &st) != 0 || IdentityOf(st) != asRead_) return false;
  WriteAll(targetFd_, text, 0, name_);
  if (::ftruncate(targetFd_, static_cast<off_t>(text.size())) != 0) ThrowFileError("Scrittura non riuscita", name_);
  CloseOrThrow(targetFd_, name_);
  return true;
}

void InPlaceFile::Discard() {
  if (tempFd_ >= 0) ::close(tempFd_);
  tempFd_ = -1;
  if (temp_.empty()) return;
  ::unlink(temp_.c_str());
  ReleasePendingFile(pendingSlot_);
  pendingSlot_ = -1;
  temp_.clear();
}

}  // namespace quorlin
