#include "engine/in_place_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {

namespace {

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
  if (!temp_.Create(target_.substr(0, target_.rfind('/') + 1) + ".quorlin-XXXXXX"))
    // A directory this process may not write: the file is written directly.
    return errno == EACCES || errno == EPERM;
  // A mode the system refuses leaves the temporary file's own.
  (void)temp_.TakeOwnerAndMode(st);
  return true;
}

bool InPlaceFile::StillTheFileRead() const {
  struct stat st {};
  return ::lstat(target_.c_str(), &st) == 0 && IdentityOf(st) == asRead_;
}

bool InPlaceFile::Commit(std::string_view text) {
  if (targetFd_ < 0) return false;
  if (!temp_.Held()) return WriteDirectly(text);
  WriteAll(temp_.Fd(), text, 0, name_);
  // The name must still be the file written: one put in its place is not
  // moved over the target, nor removed.
  const bool ours = temp_.IsAt(temp_.Path());
  if (!temp_.Close()) ThrowFileError("Chiusura non riuscita", name_);
  if (!ours) {
    temp_.Disown();
    return false;
  }
  if (!StillTheFileRead()) {
    temp_.Remove();
    return false;
  }
  if (!temp_.RenameOver(target_)) {
    const int refused = errno;
    temp_.Remove();
    // A sticky directory lets only the owner replace the file, not a writer.
    return (refused == EPERM || refused == EACCES) && WriteDirectly(text);
  }
  ::close(targetFd_);
  targetFd_ = -1;
  // Between the check and the rename the name can still be swapped by
  // someone who can write the directory (who could replace the file as well):
  // what was put in place is then not this text, and the run must not say it was.
  return temp_.IsAt(target_);
}

bool InPlaceFile::WriteDirectly(std::string_view text) {
  struct stat st {};
  if (::fstat(targetFd_, &st) != 0 || IdentityOf(st) != asRead_) return false;
  WriteAll(targetFd_, text, 0, name_);
  if (::ftruncate(targetFd_, static_cast<off_t>(text.size())) != 0) ThrowFileError("Scrittura non riuscita", name_);
  CloseOrThrow(targetFd_, name_);
  return true;
}

}  // namespace quorlin
