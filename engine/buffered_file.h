// The one file layer: byte and line reads, byte and text writes, whole-buffer
// block transfers. Plain bytes, no translation.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorlin {

// A read, write or close that the system refuses after a successful open.
// The program stops on it; the front end turns it into one clear line.
class FatalFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum OpenMode : uint8_t { NotOpen = 0, ReadMode = 1, WriteMode = 2 };

class BufferedFile {
 public:
  static constexpr uint16_t DefaultBufferSize = 4096;
  static constexpr uint16_t MaxBufferSize = 65534;

  BufferedFile() = default;
  virtual ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  void SetBufferSize(uint16_t size) { BufSize = size; }
  bool Open(const std::string& name, OpenMode mode);

  uint8_t ReadChar() {
    if (Mode != ReadMode) return 0;
    if (BufPos > BufCount && !FillBuffer()) return 0;  // nothing there (see Shrunk)
    ++BytesRead;
    return Buffer[BufPos++ - 1];
  }
  // The bytes that as many ReadChar calls would hand out next, as far as the
  // buffer holds them: sets p to them and returns their count (0 at the end).
  size_t TakeBytes(const uint8_t*& p);
  // The whole line, however long: callers that keep less cut it themselves.
  std::string ReadLine();
  bool AtEof() const { return Mode == ReadMode && BytesRead >= FileSize; }

  void WriteChar(uint8_t b) {
    if (Mode != WriteMode) return;
    if (BufPos > BufSize || NothingWritten) {
      if (!NothingWritten) WriteBlock(Buffer.get(), BufSize);
      BufPos = 1;
      NothingWritten = false;
    }
    Buffer[BufPos++ - 1] = b;
  }
  // As WriteChar for each byte, copying whole runs into the buffer.
  void WriteText(std::string_view s);
  void WriteLine(std::string_view s) {
    WriteText(s);
    WriteChar(13);
    WriteChar(10);
  }
  void Close();

  // The file's state, in declaration order.
  std::unique_ptr<uint8_t[]> Buffer;
  uint32_t BufPos = 0;
  uint32_t BufCount = 0;
  uint32_t BufSize = DefaultBufferSize;
  bool NothingWritten = true;
  OpenMode Mode = NotOpen;
  int Handle = -1;
  std::string FileName;
  int64_t FileSize = 0;
  int64_t BytesRead = 0;

 protected:
  // Whole-buffer transfers; virtual so tests can watch the block sizes.
  virtual size_t ReadBlock(uint8_t* dst, size_t n);
  virtual void WriteBlock(const uint8_t* src, size_t n);

 private:
  bool FillBuffer();

 public:
  // Set when the file turned out shorter than its size at the open (it
  // shrank meanwhile): the end is then taken as reached, so no loop hangs.
  bool Shrunk = false;
};

}  // namespace quorlin
