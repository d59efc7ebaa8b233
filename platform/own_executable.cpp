#include "platform/own_executable.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/descriptor_io.h"
#include "platform/extended_attributes.h"
#include "platform/parent_directory.h"
#include "platform/temporary_file.h"

namespace quorlin {

namespace {

std::string ReadOwnLink() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) {
      std::string path(buf.data(), static_cast<size_t>(n));
      // Already replaced before we looked: the name no longer leads to us.
      struct stat st;
      if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &st) != 0) return {};
      return path;
    }
    buf.resize(buf.size() * 2);
  }
}

struct ProgramImage {
  ElfW(Addr) Bias = 0;
  const ElfW(Phdr)* Headers = nullptr;
  ElfW(Half) Count = 0;
};

int TakeFirstObject(dl_phdr_info* info, size_t, void* data) {
  // The first object reported is the program itself.
  auto* image = static_cast<ProgramImage*>(data);
  image->Bias = info->dlpi_addr;
  image->Headers = info->dlpi_phdr;
  image->Count = info->dlpi_phnum;
  return 1;
}

ProgramImage RunningImage() {
  ProgramImage image;
  ::dl_iterate_phdr(TakeFirstObject, &image);
  return image;
}

bool ReadAt(int fd, void* out, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// The file's own program headers must be those the running program was
// loaded from; otherwise an offset from memory means nothing in it.
bool SameProgramHeaders(int fd, const ProgramImage& image) {
  ElfW(Ehdr) header;
  if (image.Headers == nullptr || !ReadAt(fd, &header, sizeof header, 0)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
#if __SIZEOF_POINTER__ == 8
  if (header.e_ident[EI_CLASS] != ELFCLASS64) return false;
#else
  if (header.e_ident[EI_CLASS] != ELFCLASS32) return false;
#endif
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum != image.Count) return false;
  std::vector<ElfW(Phdr)> headers(header.e_phnum);
  if (!ReadAt(fd, headers.data(), headers.size() * sizeof(ElfW(Phdr)), header.e_phoff)) return false;
  return std::memcmp(headers.data(), image.Headers, headers.size() * sizeof(ElfW(Phdr))) == 0;
}

OwnFileResult Fail(OwnFileFailure failure, int error = 0) { return {failure, error}; }

class OpenFile {
 public:
  explicit OpenFile(int fd = -1) : fd_(fd) {}
  ~OpenFile() { Reset(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

enum class LockState { Locked, Unsupported, Busy };

// A save takes milliseconds; a lock held for seconds is not another save.
constexpr int LockPatienceMs = 5000;

LockState LockExclusive(int fd) {
  for (int waited = 0;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Locked;
    if (errno == EINTR) continue;
    // A file system without locks (an old network mount) still gets the
    // checks of the file's identity before the rename.
    if (errno != EWOULDBLOCK) return LockState::Unsupported;
    if (waited >= LockPatienceMs) return LockState::Busy;
    ::usleep(10'000);
    waited += 10;
  }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool Unchanged(const struct stat& a, const struct stat& b) {
  return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

struct PlacedPiece {
  uint64_t Offset;
  const OwnBytes* Piece;
};

// Puts each piece's bytes (its Expected or its new ones) where they fall in
// a chunk of the file that starts at pos.
void Overlay(char* chunk, uint64_t pos, size_t n, std::span<const PlacedPiece> pieces,
             const void* OwnBytes::*bytes) {
  for (const PlacedPiece& p : pieces) {
    const uint64_t from = std::max(pos, p.Offset), to = std::min(pos + n, p.Offset + p.Piece->Size);
    if (from >= to) continue;
    const char* source = static_cast<const char*>(p.Piece->*bytes);
    std::memcpy(chunk + (from - pos), source + (from - p.Offset), to - from);
  }
}

// One pass over the program file beside the file the running program was
// started from: outside the pieces they must agree, inside a piece the file
// must hold Expected. With a copy, the file's bytes go into it with every
// piece's new bytes in place.
OwnFileResult ComparePass(int file, int running, uint64_t size, std::span<const PlacedPiece> pieces, int copy) {
  constexpr size_t Chunk = 1 << 16;
  std::vector<char> have(Chunk), want(Chunk);
  for (uint64_t pos = 0; pos < size; pos += Chunk) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(Chunk, size - pos));
    errno = 0;
    if (!ReadAt(file, have.data(), n, pos))
      return errno ? Fail(OwnFileFailure::OpenFailed, errno) : Fail(OwnFileFailure::FileChanged);
    if (!ReadAt(running, want.data(), n, pos)) return Fail(OwnFileFailure::OpenFailed, errno ? errno : EIO);
    Overlay(want.data(), pos, n, pieces, &OwnBytes::Expected);
    if (std::memcmp(have.data(), want.data(), n) != 0) return Fail(OwnFileFailure::BytesDiffer);
    if (copy < 0) continue;
    Overlay(have.data(), pos, n, pieces, &OwnBytes::Address);
    if (!WriteAll(copy, std::string_view(have.data(), n))) return Fail(OwnFileFailure::WriteCopyFailed, errno);
  }
  return {};
}

}  // namespace

std::string OwnExecutablePath() {
  static const std::string path = ReadOwnLink();
  return path;
}

std::optional<uint64_t> OwnFileOffsetOf(const void* address, size_t size) {
  const ProgramImage image = RunningImage();
  if (image.Headers == nullptr) return std::nullopt;
  const auto at = reinterpret_cast<uintptr_t>(address);
  if (at < image.Bias) return std::nullopt;
  const uint64_t vaddr = at - image.Bias;
  for (ElfW(Half) i = 0; i < image.Count; ++i) {
    const ElfW(Phdr)& h = image.Headers[i];
    // Only the part of a segment read from the file; the rest is zero-filled.
    if (h.p_type == PT_LOAD && vaddr >= h.p_vaddr && vaddr + size <= h.p_vaddr + h.p_filesz)
      return h.p_offset + (vaddr - h.p_vaddr);
  }
  return std::nullopt;
}

OwnFileResult RewriteOwnBytes(std::span<const OwnBytes> pieces) {
  const std::string path = OwnExecutablePath();
  if (path.empty()) return Fail(OwnFileFailure::PathUnknown);

  std::vector<PlacedPiece> placed;
  for (const OwnBytes& piece : pieces) {
    const std::optional<uint64_t> offset = OwnFileOffsetOf(piece.Address, piece.Size);
    if (!offset) return Fail(OwnFileFailure::NotInFile);
    placed.push_back({*offset, &piece});
  }

  // The file the running program was started from, whatever has the name now.
  OpenFile running(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
  struct stat started;
  if (running.Fd() < 0 || ::fstat(running.Fd(), &started) != 0) return Fail(OwnFileFailure::OpenFailed, errno);

  // A running program may be read but not written; the new file is a copy.
  // The lock is taken on what has the name; if another save renamed its
  // file over the name meanwhile, that file is the one to check.
  // Every step on the program file goes through its directory, opened once.
  ParentDirectory dir;
  if (!dir.Open(path)) return Fail(errno == ENOENT ? OwnFileFailure::PathUnknown : OwnFileFailure::OpenFailed, errno);
  OpenFile original;
  struct stat st;
  for (int attempt = 0;; ++attempt) {
    original.Reset(dir.OpenLeaf(O_RDONLY));
    if (original.Fd() < 0)
      return Fail(errno == ENOENT ? OwnFileFailure::PathUnknown : OwnFileFailure::OpenFailed, errno);
    if (LockExclusive(original.Fd()) == LockState::Busy) return Fail(OwnFileFailure::Busy);
    if (::fstat(original.Fd(), &st) != 0) return Fail(OwnFileFailure::OpenFailed, errno);
    if (dir.LeafIs(st.st_dev, st.st_ino)) break;
    if (attempt == 10) return Fail(OwnFileFailure::FileChanged);
  }
  if (!S_ISREG(st.st_mode) || !SameProgramHeaders(original.Fd(), RunningImage()))
    return Fail(OwnFileFailure::NotTheProgram);
  for (const PlacedPiece& p : placed)
    if (p.Offset + p.Piece->Size > static_cast<uint64_t>(st.st_size)) return Fail(OwnFileFailure::NotTheProgram);
  // A rebuilt or otherwise changed file is never patched.
  if (st.st_size != started.st_size) return Fail(OwnFileFailure::BytesDiffer);
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (const OwnFileResult same = ComparePass(original.Fd(), running.Fd(), size, placed, -1); !same.Ok()) return same;

  // Renaming would replace even a read-only file; respect its permissions.
  // The kernel answers "busy" for a running program that is writable.
  if (::faccessat(dir.Fd(), dir.Leaf().c_str(), W_OK, AT_EACCESS) != 0 && errno != ETXTBSY)
    return Fail(OwnFileFailure::FileReadOnly, errno);

  // The copy beside the program file: closed and removed unless it is
  // renamed into place.
  TemporaryFile copy;
  if (!copy.Create(dir.Fd(), "." + dir.Leaf() + "."))
    return Fail(OwnFileFailure::CreateCopyFailed, errno);
  // Compared again as it is copied: the file may be written in place
  // between the two passes.
  if (const OwnFileResult copied = ComparePass(original.Fd(), running.Fd(), size, placed, copy.Fd()); !copied.Ok())
    return copied;

  // Where the owner cannot be kept the copy is this user's, as before; its
  // attributes (a capability, an ACL) must be the program's.
  if (!copy.TakeOwnerAndMode(st, false) || !CopyExtendedAttributes(original.Fd(), copy.Fd()))
    return Fail(OwnFileFailure::WriteCopyFailed, errno);

  if (::fsync(copy.Fd()) != 0) return Fail(OwnFileFailure::SyncCopyFailed, errno);
  if (!copy.Close()) return Fail(OwnFileFailure::SyncCopyFailed, errno);

  struct stat now;
  if (::fstatat(dir.Fd(), dir.Leaf().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !Unchanged(now, st))
    return Fail(OwnFileFailure::FileChanged);
  // The name still leads to the file this copy wrote, not to something put
  // there since.
  if (!copy.IsAt(copy.Name())) {
    copy.Disown();
    return Fail(OwnFileFailure::FileChanged);
  }
  if (!copy.RenameOver(dir.Leaf())) return Fail(OwnFileFailure::RenameFailed, errno);

  // Make the rename itself last; the new file is complete either way.
  ::fsync(dir.Fd());
  return {};
}

}  // namespace quorlin
