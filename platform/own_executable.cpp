#include "platform/own_executable.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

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

bool WriteAll(int fd, const char* p, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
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

// Closes and removes the copy unless it was renamed into place.
class PendingCopy {
 public:
  ~PendingCopy() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  bool Create(const std::string& beside) {
    const size_t slash = beside.rfind('/');
    path_ = beside.substr(0, slash + 1) + "." + beside.substr(slash + 1) + ".XXXXXX";
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      const int e = errno;
      path_.clear();
      errno = e;
      return false;
    }
    return true;
  }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  bool Close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }
  void Placed() { path_.clear(); }

 private:
  int fd_ = -1;
  std::string path_;
};

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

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

OwnFileResult RewriteOwnBytes(const void* address, size_t size, const void* expected) {
  const std::string path = OwnExecutablePath();
  if (path.empty()) return Fail(OwnFileFailure::PathUnknown);

  // A running program may be read but not written; the new file is a copy.
  OpenFile original(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (original.Fd() < 0) return Fail(errno == ENOENT ? OwnFileFailure::PathUnknown : OwnFileFailure::OpenFailed, errno);
  struct stat st;
  if (::fstat(original.Fd(), &st) != 0) return Fail(OwnFileFailure::OpenFailed, errno);
  if (!S_ISREG(st.st_mode) || !SameProgramHeaders(original.Fd(), RunningImage()))
    return Fail(OwnFileFailure::NotTheProgram);

  const std::optional<uint64_t> offset = OwnFileOffsetOf(address, size);
  if (!offset) return Fail(OwnFileFailure::NotInFile);
  if (*offset + size > static_cast<uint64_t>(st.st_size)) return Fail(OwnFileFailure::NotTheProgram);
  std::vector<char> inFile(size);
  if (!ReadAt(original.Fd(), inFile.data(), size, *offset)) return Fail(OwnFileFailure::OpenFailed, errno ? errno : EIO);
  // A stripped, rebuilt or otherwise changed file is never patched.
  if (std::memcmp(inFile.data(), expected, size) != 0) return Fail(OwnFileFailure::BytesDiffer);

  // Renaming would replace even a read-only file; respect its permissions.
  // The kernel answers "busy" for a running program that is writable.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ETXTBSY)
    return Fail(OwnFileFailure::FileReadOnly, errno);

  PendingCopy copy;
  if (!copy.Create(path)) return Fail(OwnFileFailure::CreateCopyFailed, errno);

  std::vector<char> buf(1 << 16);
  const auto* block = static_cast<const char*>(address);
  uint64_t pos = 0;
  for (;;) {
    const ssize_t n = ::read(original.Fd(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(OwnFileFailure::WriteCopyFailed, errno);
    if (n == 0) break;
    const uint64_t end = pos + static_cast<uint64_t>(n);
    const uint64_t from = std::max(pos, *offset), to = std::min(end, *offset + size);
    if (from < to) std::memcpy(buf.data() + (from - pos), block + (from - *offset), to - from);
    if (!WriteAll(copy.Fd(), buf.data(), static_cast<size_t>(n))) return Fail(OwnFileFailure::WriteCopyFailed, errno);
    pos = end;
  }
  if (pos != static_cast<uint64_t>(st.st_size)) return Fail(OwnFileFailure::FileChanged);

  // Owner first: changing it may clear the set-id bits that fchmod then sets.
  // A set-id bit is kept only with the owner or group it belongs to.
  if (::fchown(copy.Fd(), st.st_uid, st.st_gid) != 0) {
    [[maybe_unused]] const int groupOnly = ::fchown(copy.Fd(), static_cast<uid_t>(-1), st.st_gid);
  }
  struct stat made;
  if (::fstat(copy.Fd(), &made) != 0) return Fail(OwnFileFailure::WriteCopyFailed, errno);
  mode_t mode = st.st_mode & 07777;
  if (made.st_uid != st.st_uid) mode &= ~S_ISUID;
  if (made.st_gid != st.st_gid) mode &= ~S_ISGID;
  if (::fchmod(copy.Fd(), mode) != 0) return Fail(OwnFileFailure::WriteCopyFailed, errno);

  if (::fsync(copy.Fd()) != 0) return Fail(OwnFileFailure::SyncCopyFailed, errno);
  if (!copy.Close()) return Fail(OwnFileFailure::SyncCopyFailed, errno);

  struct stat now;
  if (::stat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino ||
      now.st_size != st.st_size || now.st_mtim.tv_sec != st.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
    return Fail(OwnFileFailure::FileChanged);
  if (::rename(copy.Path().c_str(), path.c_str()) != 0) return Fail(OwnFileFailure::RenameFailed, errno);
  copy.Placed();

  // Make the rename itself last; the new file is complete either way.
  const std::string dir = path.substr(0, path.rfind('/') + 1);
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace quorlin
