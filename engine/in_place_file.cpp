#include "engine/in_place_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/deferred_close.h"
#include "platform/extended_attributes.h"
#include "platform/file_steps.h"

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

// The bytes of fd from its start, up to `limit`, block by block to `take`
// (the block and its offset): how many were read, or -1 when a read fails
// or `take` says stop.
template <class Take>
int64_t ReadBlocks(int fd, size_t limit, Take take) {
  char buffer[65536];
  size_t at = 0;
  while (at < limit) {
    const ssize_t n = ::pread(fd, buffer, std::min(sizeof buffer, limit - at), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    if (!take(std::string_view(buffer, static_cast<size_t>(n)), at)) return -1;
    at += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(at);
}

bool SameFile(const struct stat& st, const FileIdentity& file) {
  return static_cast<uint64_t>(st.st_dev) == file.Device && static_cast<uint64_t>(st.st_ino) == file.Inode;
}

}  // namespace

InPlaceFile::~InPlaceFile() {
  CloseTarget();
  // After a replacement this may be the last descriptor of the old file.
  CloseDeferred(reader_);
}

void InPlaceFile::CloseTarget() {
  if (targetFd_ >= 0) ::close(targetFd_);
  targetFd_ = -1;
}

bool InPlaceFile::Prepare(const FileIdentity& asRead, int reader, bool owned) {
  asRead_ = asRead;
  if (targetFd_ >= 0 || reader_ >= 0) {
    if (owned) ::close(reader);
    return false;
  }
  // Kept from here on, closed with this object.
  reader_ = owned ? reader : ::fcntl(reader, F_DUPFD_CLOEXEC, 0);
  if (reader_ < 0 || !asRead.Regular || !dir_.IsOpen()) return false;
  // Write permission on the file itself, whatever its directory allows.
  targetFd_ = dir_.OpenLeaf(O_WRONLY | O_NONBLOCK);
  if (targetFd_ < 0) return false;
  AtFileStep(FileStep::FileOpened);
  struct stat st {};
  if (::fstat(targetFd_, &st) != 0 || IdentityOf(st) != asRead) {
    CloseTarget();
    return false;
  }
  if (!MakeTemporary(temp_, targetFd_, st)) {
    // A directory this process may not write: the file is written directly.
    // So is a file whose copy could not have its owner or attributes.
    const bool direct = !temp_.Held() ? errno == EACCES || errno == EPERM : true;
    temp_.Remove();
    if (!direct) CloseTarget();
    return direct;
  }
  return true;
}

bool InPlaceFile::MakeTemporary(TemporaryFile& temp, int like, const struct stat& st) const {
  // Made with the file's permission bits, so that most need no change.
  if (!temp.Create(dir_.Fd(), ".quorlin-", st.st_mode)) return false;
  return temp.TakeOwnerAndMode(st) && CopyExtendedAttributes(like, temp.Fd());
}

bool InPlaceFile::StillTheFileRead(bool& gone) const {
  struct stat st {};
  gone = false;
  if (::fstatat(dir_.Fd(), dir_.Leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    gone = errno == ENOENT;
    return false;
  }
  return IdentityOf(st) == asRead_;
}

// The change time is not compared: an exchange or a rename moves it. The
// bytes are: a rewrite of the same size can keep the modification time,
// which the file system counts in ticks of a few milliseconds.
bool InPlaceFile::ReaderUnchanged(std::string_view original, const struct stat* known) const {
  struct stat st {};
  if (known) st = *known;
  else if (::fstat(reader_, &st) != 0) return false;
  const FileIdentity now = IdentityOf(st);
  if (now.Size != asRead_.Size || now.ModifiedSeconds != asRead_.ModifiedSeconds ||
      now.ModifiedNanoseconds != asRead_.ModifiedNanoseconds || now.Size != static_cast<int64_t>(original.size()))
    return false;
  const auto same = [&](std::string_view block, size_t at) { return original.compare(at, block.size(), block) == 0; };
  return ReadBlocks(reader_, original.size(), same) == static_cast<int64_t>(original.size());
}

bool InPlaceFile::NameHoldsTheFileRead(const std::string& name, struct stat& st) const {
  return ::fstatat(dir_.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, asRead_);
}

PlaceOutcome InPlaceFile::Commit(std::string_view text, std::string_view original) {
  if (targetFd_ < 0) return PlaceOutcome::FileChanged;
  if (!temp_.Held()) return WriteDirectly(text, original);
  WriteAll(temp_.Fd(), text, 0, dir_.Name());
  AtFileStep(FileStep::TemporaryWritten);
  // The name must still be the file written: one put in its place is not
  // moved over the target, nor removed.
  const bool ours = temp_.IsAt(temp_.Name());
  if (!temp_.Close(dir_.CloseCannotFail())) ThrowFileError("Chiusura non riuscita", dir_.Name());
  if (!ours) {
    temp_.Disown();
    return PlaceOutcome::TemporaryTaken;
  }
  bool gone = false;
  if (!StillTheFileRead(gone)) {
    temp_.Remove();
    return gone ? PlaceOutcome::FileGone : PlaceOutcome::FileChanged;
  }
  AtFileStep(FileStep::BeforeRename);
  return Exchange(text, original);
}

PlaceOutcome InPlaceFile::Exchange(std::string_view text, std::string_view original) {
  // From the exchange to the removal of the old file nothing may stop the run.
  EndSignalsHeld held;
  const std::string aside = temp_.Name();
  if (!temp_.ExchangeWith(dir_.Leaf())) {
    const int refused = errno;
    if (refused == EINVAL || refused == ENOSYS || refused == EOPNOTSUPP) return RenameInstead(text, original);
    if (refused == ENOENT && !temp_.IsAt(aside)) {
      temp_.Disown();
      return PlaceOutcome::TemporaryTaken;
    }
    temp_.Remove();
    if (refused == ENOENT) return PlaceOutcome::FileGone;
    // A sticky directory lets only the owner replace the file, not a writer.
    if (refused == EPERM || refused == EACCES) return WriteDirectly(text, original);
    reason_ = refused;
    return PlaceOutcome::NotReplaced;
  }
  AtFileStep(FileStep::AfterRename);
  // Each name must hold what was meant: the new text under the file's name,
  // the file read (unedited) under the temporary one. Otherwise the
  // exchange is undone, which gives each name back what it held.
  // The name's status is the reader's: the same inode, so its size and times
  // need no second ask; the bytes read back decide.
  const bool placed = temp_.IsAt(dir_.Leaf());
  struct stat old {};
  if (placed && NameHoldsTheFileRead(aside, old) && ReaderUnchanged(original, &old)) {
    ::unlinkat(dir_.Fd(), aside.c_str(), 0);
    temp_.Disown();
    CloseTarget();
    return PlaceOutcome::Placed;
  }
  if (!temp_.ExchangeWith(dir_.Leaf())) {
    reason_ = errno;
    temp_.Disown();
    return PlaceOutcome::NotRestored;
  }
  if (!placed) {
    temp_.Disown();
    return PlaceOutcome::TemporaryTaken;
  }
  temp_.Remove();
  return PlaceOutcome::FileChanged;
}

// Without an exchange: the rename, then the checks, and where they fail the
// text read goes back under the name from the descriptor it was read through.
PlaceOutcome InPlaceFile::RenameInstead(std::string_view text, std::string_view original) {
  if (!temp_.RenameOver(dir_.Leaf())) {
    const int refused = errno;
    temp_.Remove();
    if (refused == EPERM || refused == EACCES) return WriteDirectly(text, original);
    reason_ = refused;
    return PlaceOutcome::NotReplaced;
  }
  AtFileStep(FileStep::AfterRename);
  const bool placed = temp_.IsAt(dir_.Leaf());
  CloseTarget();
  if (placed && ReaderUnchanged(original)) return PlaceOutcome::Placed;
  const bool back = PutBackTheTextRead();
  if (!placed) return back ? PlaceOutcome::Restored : PlaceOutcome::NotRestored;
  return back ? PlaceOutcome::FileChanged : PlaceOutcome::NotRestored;
}

bool InPlaceFile::PutBackTheTextRead() {
  TemporaryFile back;
  struct stat st {};
  if (::fstat(reader_, &st) != 0 || !MakeTemporary(back, reader_, st)) return false;
  const auto copy = [&](std::string_view block, size_t at) {
    try {
      WriteAll(back.Fd(), block, static_cast<off_t>(at), dir_.Name());
      return true;
    } catch (const FatalFileError&) {
      return false;
    }
  };
  if (ReadBlocks(reader_, SIZE_MAX, copy) < 0) return false;
  const bool ours = back.IsAt(back.Name());
  if (!back.Close() || !ours) {
    if (!ours) back.Disown();
    return false;
  }
  return back.RenameOver(dir_.Leaf());
}

PlaceOutcome InPlaceFile::WriteDirectly(std::string_view text, std::string_view original) {
  struct stat st {};
  if (::fstat(targetFd_, &st) != 0 || IdentityOf(st) != asRead_) return PlaceOutcome::FileChanged;
  // The room for the new text first: a full disk then refuses before a byte
  // of the old text is gone.
  if (static_cast<off_t>(text.size()) > st.st_size && !ReserveRefused() &&
      ::fallocate(targetFd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
    ThrowFileError("Scrittura non riuscita", dir_.Name());
  try {
    WriteAll(targetFd_, text, 0, dir_.Name());
    if (::ftruncate(targetFd_, static_cast<off_t>(text.size())) != 0)
      ThrowFileError("Scrittura non riuscita", dir_.Name());
  } catch (const FatalFileError&) {
    // The old bytes fit where they were.
    try {
      WriteAll(targetFd_, original, 0, dir_.Name());
    } catch (const FatalFileError&) {
    }
    (void)!::ftruncate(targetFd_, static_cast<off_t>(original.size()));
    throw;
  }
  CloseOrThrow(targetFd_, dir_.Name());
  return PlaceOutcome::Placed;
}

}  // namespace quorlin
