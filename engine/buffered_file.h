// The one file layer: byte and line reads, byte and text writes, whole-buffer
// block transfers. Plain bytes, no translation.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/copy_bytes.h"

struct stat;

namespace quorlin {
class ParentDirectory;
}

namespace quorlin {

// A read, write or close that the system refuses after a successful open.
// The program stops on it; the front end turns it into one clear line.
class FatalFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws FatalFileError as "what "name": the system's reason (errno)".
[[noreturn]] void ThrowFileError(const char* what, const std::string& name);

enum OpenMode : uint8_t { NotOpen = 0, ReadMode = 1, WriteMode = 2 };

// What a file was when it was opened: enough to tell later whether a name
// still leads to that file, unchanged.
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0;
  int64_t ModifiedNanoseconds = 0;
  // A write that keeps the size and sets the modification time back still
  // moves the change time.
  int64_t ChangedSeconds = 0;
  int64_t ChangedNanoseconds = 0;
  bool Regular = false;
  bool operator==(const FileIdentity&) const = default;
};

// The identity a stat of the file gives.
FileIdentity IdentityOf(const struct stat& st);

class BufferedFile {
 public:
  static constexpr uint16_t DefaultBufferSize = 4096;
  static constexpr uint16_t MaxBufferSize = 65534;
  // A file whose size is unknown at the open (a pipe, a FIFO, a device) is
  // read to its end, or to this many bytes: /dev/zero ends too.
  static constexpr int64_t DefaultStreamLimit = 524288;

  BufferedFile() = default;
  virtual ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  void SetBufferSize(uint16_t size) {
    BufSize = size;
    SyncWriteLimit();
  }
  // Called before Open, like SetBufferSize.
  void SetStreamLimit(int64_t bytes) { StreamLimit = bytes; }
  // Neither mode waits: a FIFO without a writer reads as empty, one without
  // a reader cannot be opened for writing. WriteMode empties a regular file.
  bool Open(const std::string& name, OpenMode mode);
  // WriteMode that leaves an existing file as it is until EmptyFile: a run
  // that fails before it writes keeps the old contents.
  bool OpenKeepingContents(const std::string& name);
  // OpenKeepingContents for the leaf of a directory held open; `created`
  // tells whether the open made the file.
  bool OpenOutputIn(const ParentDirectory& dir, bool& created);
  // Takes the open descriptor fd as the file `name` in `mode`, as Open would
  // have opened it; it is closed here on failure too.
  bool Adopt(int fd, const std::string& name, OpenMode mode);
  // From here on the regular file open for writing holds only what is
  // written: the writes go over the old contents, and Close (or an ending
  // signal) cuts the file where they end. Other files have nothing to empty.
  // Writing over costs a fraction of emptying first and writing anew.
  void EmptyFile();

  uint8_t ReadChar() {
    if (Mode != ReadMode) return 0;
    if (BufPos > BufCount && !FillBuffer()) return 0;  // nothing there (see EndFound)
    ++BytesRead;
    return Buffer[BufPos++ - 1];
  }
  // The bytes that as many ReadChar calls would hand out next, as far as the
  // buffer holds them: sets p to them and returns their count (0 at the end).
  size_t TakeBytes(const uint8_t*& p);
  // Hands out up to n bytes into dst, as many ReadChar calls would: what the
  // buffer holds first, the rest read from the file straight into dst.
  // Returns their count, less than n only at the end of the file.
  size_t ReadInto(uint8_t* dst, size_t n);
  // The whole line, however long: callers that keep less cut it themselves.
  std::string ReadLine();
  // The next line without its LF into room, n bytes: false, the rest of the
  // line left unread, when it holds more than `capacity` bytes.
  bool ReadLineInto(char* room, size_t capacity, size_t& n);
  // A file of unknown size is read ahead when its buffer is used up: only a
  // read can tell that a pipe has ended.
  bool AtEof() {
    if (Mode != ReadMode) return false;
    if (!Identity.Regular && BytesRead < FileSize && BufPos > BufCount) FillBuffer();
    return BytesRead >= FileSize;
  }

  void WriteChar(uint8_t b) {
    if (Mode != WriteMode) return;
    if (BufPos > BufSize || NothingWritten) {
      if (!NothingWritten) {
        WriteBlock(Buffer.get(), BufSize);
        Flushed += BufSize;
        NoteFlushedColumn();
      }
      BufPos = 1;
      NothingWritten = false;
      SyncWriteLimit();
    }
    Buffer[BufPos++ - 1] = b;
  }
  // As WriteChar for each byte, copying whole runs into the buffer.
  void WriteText(std::string_view s) {
    // The usual case, inline: the text fits behind what the buffer holds.
    if (BufPos + s.size() <= writeLimit_) {
      CopyBytes(reinterpret_cast<char*>(Buffer.get()) + BufPos - 1, s.data(), s.size());
      BufPos += static_cast<uint32_t>(s.size());
      return;
    }
    WriteTextFlushing(s);
  }
  // The same for n bytes at s that may be read sixteen at a time (a word's
  // buffer, a padded constant): a short text is one move of sixteen bytes,
  // which the buffer's spare room past BufSize takes.
  [[gnu::always_inline]] void WritePadded(const char* s, size_t n) {
    if (n <= 16 && BufPos + n <= writeLimit_) {
      std::memcpy(Buffer.get() + BufPos - 1, s, 16);
      BufPos += static_cast<uint32_t>(n);
      return;
    }
    WriteText(std::string_view(s, n));
  }
  // The same for any n: sixteen bytes at a time while the text fits (the
  // source's bytes, which its zeros let be read so).
  [[gnu::always_inline]] void WriteAllPadded(const char* s, size_t n) {
    if (BufPos + n <= writeLimit_) {
      char* d = reinterpret_cast<char*>(Buffer.get()) + BufPos - 1;
      for (size_t i = 0; i < n; i += 16) std::memcpy(d + i, s + i, 16);
      BufPos += static_cast<uint32_t>(n);
      return;
    }
    WriteText(std::string_view(s, n));
  }
  // Where n bytes go when they fit behind what the buffer holds, with
  // SpareBytes past them for moves of sixteen; null when they do not (the
  // file not open for writing, a block to flush first). Took counts them.
  [[gnu::always_inline]] char* RoomFor(size_t n) {
    return BufPos + n <= writeLimit_ ? reinterpret_cast<char*>(Buffer.get()) + BufPos - 1 : nullptr;
  }
  void Took(size_t n) { BufPos += static_cast<uint32_t>(n); }
  // Takes back the blanks (spaces and tabs; with lineEnds, CR and LF too)
  // at the end of what was written, as far as the target lets it.
  void TakeBackBlanks(bool lineEnds);
  // The column the next byte written goes to (tabs to multiples of eight).
  int32_t Column() const;
  // The last byte written; 0 where the target no longer tells it.
  uint8_t LastByte() const { return BufPos > 1 && !NothingWritten ? Buffer[BufPos - 2] : LastFlushedByte(); }
  void WriteLine(std::string_view s) {
    WriteText(s);
    WriteChar(13);
    WriteChar(10);
  }
  void Close();

  // Bytes the buffer holds past BufSize, for WritePadded's moves.
  static constexpr uint32_t SpareBytes = 16;

  // The file's state, in declaration order; only the member functions
  // change it.
  std::unique_ptr<uint8_t[]> Buffer;
  uint32_t BufPos = 0;
  uint32_t BufCount = 0;
  uint32_t BufSize = DefaultBufferSize;
  bool NothingWritten = true;
  OpenMode Mode = NotOpen;
  int Handle = -1;
  std::string FileName;
  // Reading: the size at the open; for a file of unknown size the stream
  // limit, until a read finds the end.
  int64_t FileSize = 0;
  int64_t BytesRead = 0;
  // Writing: the bytes handed to WriteBlock from full buffers.
  int64_t Flushed = 0;
  // The column after them, for a line that goes on in the buffer.
  int32_t FlushedColumn = 0;
  int64_t StreamLimit = DefaultStreamLimit;
  // The open file as it was at the open.
  FileIdentity Identity;

 protected:
  // Whole-buffer transfers; virtual so tests can watch the block sizes and
  // so a target in memory can take the blocks.
  virtual size_t ReadBlock(uint8_t* dst, size_t n);
  virtual void WriteBlock(const uint8_t* src, size_t n);
  // The same for the blocks already handed over: a file keeps them.
  virtual void TakeBackFlushedBlanks(bool) {}
  virtual uint8_t LastFlushedByte() const { return 0; }
  // The buffer state of a fresh open, for a target without a file.
  void StartBuffer(OpenMode mode);

 private:
  bool OpenFile(const std::string& name, OpenMode mode, bool empty);
  // Close's last steps: the cut of a replaced file, then the descriptor.
  void CutAndCloseHandle(std::string& why);
  bool FillBuffer();
  void WriteTextFlushing(std::string_view s);
  void NoteFlushedColumn();
  int32_t ColumnBefore(const uint8_t* end) const;
  // After a change of Mode, NothingWritten or BufSize.
  void SyncWriteLimit() { writeLimit_ = Mode == WriteMode && !NothingWritten ? BufSize + 1 : 0; }

  // BufPos plus a text's size may reach this and the text goes into the
  // buffer as it is; 0 while no write may go there without the slow path.
  uint32_t writeLimit_ = 0;

 public:
  // Set when a read found the end before FileSize: the file shrank since the
  // open, or its size was not known. The end is then taken as reached, so no
  // loop hangs.
  bool EndFound = false;

 private:
  // EmptyFile was called: the file is cut where the writes end.
  bool cutAtClose_ = false;
  // The pending-files slot that cuts it on an ending signal; -1 for none.
  int replacedSlot_ = -1;
};

// A file open for writing whose blocks are appended to a string: the
// engine's target in memory.
class StringOutput : public BufferedFile {
 public:
  explicit StringOutput(std::string& text, uint16_t bufferSize = DefaultBufferSize);
  ~StringOutput() override;

 protected:
  void WriteBlock(const uint8_t* src, size_t n) override;
  void TakeBackFlushedBlanks(bool lineEnds) override;
  uint8_t LastFlushedByte() const override { return text_.empty() ? 0 : static_cast<uint8_t>(text_.back()); }

 private:
  std::string& text_;
};

}  // namespace quorlin
