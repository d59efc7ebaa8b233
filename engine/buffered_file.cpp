#include "engine/buffered_file.h"
#include "engine/system_reason.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/text_column.h"
#include "platform/parent_directory.h"
#include "platform/pending_files.h"

namespace quorlin {

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev),         static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),         static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<int64_t>(st.st_ctim.tv_sec),
          static_cast<int64_t>(st.st_ctim.tv_nsec), S_ISREG(st.st_mode)};
}

namespace {
// "what "name": the system's reason (errno)", the one form of every file error.
std::string FileErrorText(const char* what, const std::string& name) {
  return std::string(what) + " \"" + name + "\": " + SystemReason(errno);
}
}  // namespace

void ThrowFileError(const char* what, const std::string& name) { throw FatalFileError(FileErrorText(what, name)); }

BufferedFile::~BufferedFile() {
  // Destruction is Close; a failure here cannot be thrown out of a destructor,
  // and callers that care close explicitly first.
  try {
    Close();
  } catch (const FatalFileError&) {
  }
}

bool BufferedFile::Open(const std::string& name, OpenMode mode) { return OpenFile(name, mode, true); }

bool BufferedFile::OpenKeepingContents(const std::string& name) { return OpenFile(name, WriteMode, false); }

bool BufferedFile::OpenFile(const std::string& name, OpenMode mode, bool empty) {
  int fd = -1;
  if (!name.empty()) {
    // Opened without waiting, then used as usual: a FIFO must not hold the
    // open until someone comes to its other end.
    if (mode == ReadMode) {
      // Read access only: read-only files (an installed dictionary) must open.
      fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } else if (mode == WriteMode) {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (empty ? O_TRUNC : 0), 0666);
    }
  }
  return Adopt(fd, name, mode);
}

bool BufferedFile::OpenOutputIn(const ParentDirectory& dir, bool& created) {
  created = false;
  int fd = -1;
  // Made only where nothing has the name, so that a run that fails early can
  // take away what it made and nothing else.
  for (int tries = 0; fd < 0 && tries < 3; ++tries) {
    fd = dir.OpenLeaf(O_WRONLY | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT) break;
    fd = dir.OpenLeaf(O_WRONLY | O_NONBLOCK | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    if (fd < 0 && errno != EEXIST) break;
  }
  return Adopt(fd, dir.Name(), WriteMode);
}

bool BufferedFile::Adopt(int fd, const std::string& name, OpenMode mode) {
  FileName = name;
  Mode = mode;
  SyncWriteLimit();
  struct stat st {};
  if (fd >= 0) {
    // Opened without waiting; a regular file never waits, so only another
    // kind has the flag taken off again.
    bool usable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (usable && !S_ISREG(st.st_mode)) {
      const int flags = ::fcntl(fd, F_GETFL);
      usable = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    if (!usable) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    Mode = NotOpen;
    SyncWriteLimit();
    return false;
  }
  Handle = fd;
  Identity = IdentityOf(st);
  StartBuffer(mode);
  if (mode == ReadMode) FileSize = S_ISREG(st.st_mode) ? st.st_size : StreamLimit;
  return true;
}

void BufferedFile::StartBuffer(OpenMode mode) {
  Mode = mode;
  // A file opened again starts afresh: its first write starts the buffer.
  NothingWritten = true;
  SyncWriteLimit();
  // Not zeroed: no byte is read before it is filled or written, and a
  // buffer that stays unused (a regular input read straight into the
  // source) costs no page.
  Buffer.reset(new uint8_t[BufSize + SpareBytes]);
  BufCount = 1;
  BufPos = 2;  // the buffer counts as used up
  FileSize = 0;
  BytesRead = 0;
  Flushed = 0;
  FlushedColumn = 0;
}

void BufferedFile::EmptyFile() {
  if (Mode != WriteMode || Handle < 0 || !Identity.Regular || cutAtClose_) return;
  // Nothing was written yet: the writes start at the file's first byte.
  if (!NothingWritten || ::lseek(Handle, 0, SEEK_SET) != 0) ThrowFileError("Scrittura non riuscita", FileName);
  cutAtClose_ = true;
  replacedSlot_ = HoldReplacedFile(Handle);
}

size_t BufferedFile::ReadBlock(uint8_t* dst, size_t n) {
  for (;;) {
    ssize_t got = ::read(Handle, dst, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) ThrowFileError("Lettura non riuscita", FileName);
  }
}

void BufferedFile::WriteBlock(const uint8_t* src, size_t n) {
  while (n > 0) {
    ssize_t put = ::write(Handle, src, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("Scrittura non riuscita", FileName);
    }
    if (put == 0) {
      errno = ENOSPC;
      ThrowFileError("Scrittura non riuscita", FileName);
    }
    src += put;
    n -= static_cast<size_t>(put);
  }
}

bool BufferedFile::FillBuffer() {
  BufCount = static_cast<uint32_t>(ReadBlock(Buffer.get(), BufSize));
  BufPos = 1;
  if (BufCount == 0) {
    EndFound = true;
    FileSize = BytesRead;
    return false;
  }
  return true;
}

size_t BufferedFile::TakeBytes(const uint8_t*& p) {
  if (Mode != ReadMode || AtEof()) return 0;
  if (BufPos > BufCount && !FillBuffer()) return 0;
  const size_t n = std::min<int64_t>(BufCount - BufPos + 1, FileSize - BytesRead);
  p = Buffer.get() + BufPos - 1;
  BufPos += static_cast<uint32_t>(n);
  BytesRead += static_cast<int64_t>(n);
  return n;
}

size_t BufferedFile::ReadInto(uint8_t* dst, size_t n) {
  if (Mode != ReadMode || AtEof()) return 0;
  size_t got = 0;
  if (BufPos <= BufCount) {
    got = std::min<int64_t>({static_cast<int64_t>(n), BufCount - BufPos + 1, FileSize - BytesRead});
    std::memcpy(dst, Buffer.get() + BufPos - 1, got);
    BufPos += static_cast<uint32_t>(got);
    BytesRead += static_cast<int64_t>(got);
  }
  while (got < n && BytesRead < FileSize) {
    const size_t want = std::min<int64_t>(static_cast<int64_t>(n - got), FileSize - BytesRead);
    const size_t r = ReadBlock(dst + got, want);
    if (r == 0) {
      // Shrunk since the open, or a stream's end.
      EndFound = true;
      FileSize = BytesRead;
      break;
    }
    got += r;
    BytesRead += static_cast<int64_t>(r);
  }
  return got;
}

std::string BufferedFile::ReadLine() {
  std::string line;
  if (Mode != ReadMode) return line;
  // As ReadChar byte by byte up to the first LF, in whole runs of the buffer.
  while (!AtEof()) {
    if (BufPos > BufCount && !FillBuffer()) break;  // nothing there (see EndFound)
    const uint8_t* p = Buffer.get() + BufPos - 1;
    const size_t held = static_cast<size_t>(std::min<int64_t>(BufCount - BufPos + 1, FileSize - BytesRead));
    const void* lf = std::memchr(p, 10, held);
    const size_t n = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - p) + 1 : held;
    line.append(reinterpret_cast<const char*>(p), n);
    BufPos += static_cast<uint32_t>(n);
    BytesRead += static_cast<int64_t>(n);
    if (lf) break;
  }
  if (!line.empty() && line.back() == 10) line.pop_back();
  if (!line.empty() && line.back() == 13) line.pop_back();
  return line;
}

bool BufferedFile::ReadLineInto(char* room, size_t capacity, size_t& n) {
  n = 0;
  if (Mode != ReadMode) return true;
  while (!AtEof()) {
    if (BufPos > BufCount && !FillBuffer()) break;  // nothing there (see EndFound)
    const uint8_t* p = Buffer.get() + BufPos - 1;
    const size_t held = static_cast<size_t>(std::min<int64_t>(BufCount - BufPos + 1, FileSize - BytesRead));
    const void* lf = std::memchr(p, 10, held);
    const size_t length = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - p) : held;
    if (length > capacity - n) return false;
    std::memcpy(room + n, p, length);
    n += length;
    const size_t taken = length + (lf ? 1 : 0);
    BufPos += static_cast<uint32_t>(taken);
    BytesRead += static_cast<int64_t>(taken);
    if (lf) break;
  }
  return true;
}

void BufferedFile::WriteTextFlushing(std::string_view s) {
  if (Mode != WriteMode) return;
  const char* p = s.data();
  size_t n = s.size();
  while (n > 0) {
    WriteChar(static_cast<uint8_t>(*p++));  // flushes a full buffer first
    --n;
    const size_t run = std::min<size_t>(n, BufSize - BufPos + 1);
    std::memcpy(Buffer.get() + BufPos - 1, p, run);
    BufPos += static_cast<uint32_t>(run);
    p += run;
    n -= run;
  }
}

void BufferedFile::Close() {
  if (Mode == NotOpen) return;
  const bool flush = Mode == WriteMode && !NothingWritten;
  Mode = NotOpen;
  SyncWriteLimit();
  std::string why;
  if (flush) {
    try {
      WriteBlock(Buffer.get(), BufPos - 1);
    } catch (const FatalFileError& e) {
      why = e.what();
    }
  }
  CutAndCloseHandle(why);
  Buffer.reset();
  if (!why.empty()) throw FatalFileError(why);
}

void BufferedFile::CutAndCloseHandle(std::string& why) {
  if (cutAtClose_) {
    // Also after a failed write: what was written stands, no old byte after it.
    const off_t reached = ::lseek(Handle, 0, SEEK_CUR);
    if ((reached < 0 || ::ftruncate(Handle, reached) != 0) && why.empty())
      why = FileErrorText("Scrittura non riuscita", FileName);
    ReleaseReplacedFile(replacedSlot_);
    replacedSlot_ = -1;
    cutAtClose_ = false;
  }
  if (Handle >= 0 && ::close(Handle) != 0 && why.empty())
    why = FileErrorText("Chiusura non riuscita", FileName);
  Handle = -1;
}

StringOutput::StringOutput(std::string& text, uint16_t bufferSize) : text_(text) {
  SetBufferSize(bufferSize);
  StartBuffer(WriteMode);
}

StringOutput::~StringOutput() {
  // The base destructor would flush through its own WriteBlock, not this one.
  try {
    Close();
  } catch (const FatalFileError&) {
  }
}

namespace {
bool IsTakenBack(uint8_t c, bool lineEnds) { return c == ' ' || c == '\t' || (lineEnds && (c == 10 || c == 13)); }
}  // namespace

// The column after the buffer's bytes up to `end`, the line begun in an
// earlier block counted from the column noted when it was handed over.
// The line's start and its tabs are found by the library's searches, which
// pass many bytes at a time: lines are long where kept comments ask.
int32_t BufferedFile::ColumnBefore(const uint8_t* end) const {
  const uint8_t* const b = Buffer.get();
  // Past the last LF, or past a CR after it.
  const uint8_t* p = b;
  if (const void* lf = ::memrchr(b, 10, static_cast<size_t>(end - b))) p = static_cast<const uint8_t*>(lf) + 1;
  if (const void* cr = ::memrchr(p, 13, static_cast<size_t>(end - p))) p = static_cast<const uint8_t*>(cr) + 1;
  const int32_t column = p == b ? FlushedColumn : 0;
  if (!std::memchr(p, '\t', static_cast<size_t>(end - p))) return column + static_cast<int32_t>(end - p);
  return ColumnAfter(column, p, end);
}

// Once a block: a file keeps no flushed bytes to look back at.
void BufferedFile::NoteFlushedColumn() { FlushedColumn = ColumnBefore(Buffer.get() + BufSize); }

int32_t BufferedFile::Column() const {
  if (Mode != WriteMode || NothingWritten) return FlushedColumn;
  return ColumnBefore(Buffer.get() + BufPos - 1);
}

void BufferedFile::TakeBackBlanks(bool lineEnds) {
  if (Mode != WriteMode || NothingWritten) return;
  while (BufPos > 1 && IsTakenBack(Buffer[BufPos - 2], lineEnds)) --BufPos;
  if (BufPos == 1 && Flushed > 0) TakeBackFlushedBlanks(lineEnds);
}

void StringOutput::TakeBackFlushedBlanks(bool lineEnds) {
  // Only what this output appended.
  const size_t first = text_.size() - static_cast<size_t>(Flushed);
  size_t n = text_.size();
  while (n > first && IsTakenBack(static_cast<uint8_t>(text_[n - 1]), lineEnds)) --n;
  Flushed -= static_cast<int64_t>(text_.size() - n);
  text_.resize(n);
}

void StringOutput::WriteBlock(const uint8_t* src, size_t n) { text_.append(reinterpret_cast<const char*>(src), n); }

}  // namespace quorlin
