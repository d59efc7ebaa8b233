// The whole input held in one contiguous area, readable at any index.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quorlin {

enum ErrorCode : uint8_t {
  ErrorPascalDictionary = 1,
  ErrorAsmDictionary = 2,
  ErrorInputFile = 3,
  ErrorOutputFile = 4,
  ErrorDialectDictionary = 5,
  ErrorSourceTooLarge = 101,
  ErrorReadPastEnd = 102,
};

class SourceStore {
 public:
  static constexpr int32_t MaxLength = 524288;
  // Zero bytes that always follow the last stored byte: the scanner reads a
  // few bytes ahead, and eight at a time, without testing the end first.
  static constexpr int32_t Padding = 16;

  SourceStore() = default;
  SourceStore(const SourceStore&) = delete;
  SourceStore& operator=(const SourceStore&) = delete;

  // Slot 0 of every descendant's virtual table.
  virtual void ReportError(uint8_t code) = 0;

  // Stores the byte at index Length; error 101 when the store is full or no
  // memory can be had, and nothing is stored.
  void AppendByte(uint8_t b);
  // As AppendByte for each byte; false (error 101 reported) when the store
  // ran out of room, with the bytes that fitted kept.
  bool AppendBytes(const uint8_t* p, size_t n);

  // For a reader that fills the store in place: room for up to `want` more
  // bytes behind the stored ones (less at the limit), returned as a pointer
  // and its size, or 0 when the store is full or no memory can be had. The
  // bytes written there count once Commit is called with their number.
  uint8_t* Room(size_t want, size_t& room);
  void Commit(size_t n) { Length += static_cast<int32_t>(n); }

  // The stored bytes, then at least Padding zeros.
  const uint8_t* Data() const { return bytes_; }
  // The same once a byte is stored (null before): for a reader that only
  // reads where a word was, without Data's test.
  const uint8_t* StoredBytes() const { return data_.get(); }

  // A byte at an index up to Length, for the scanner's own loops.
  uint8_t At(int32_t i) const { return i < Length ? data_[i] : 0; }

  uint8_t ByteAt(int32_t i) {
    if (i < Length) return data_[i];
    if (i == Length) return 0;  // the scanner's look-ahead relies on NUL here
    ReportError(ErrorReadPastEnd);
    return 0;
  }

  int32_t Length = 0;

 protected:
  ~SourceStore() = default;

 private:
  static const uint8_t Zeros[Padding];
  // Makes the area hold at least `bytes` bytes (at most MaxLength).
  bool Grow(size_t bytes);
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // Obtained zeroed, so every byte past Length reads as 0.
  std::unique_ptr<uint8_t[], Free> data_;
  // data_, or Zeros before there is any: the scanner reads it for every word.
  const uint8_t* bytes_ = Zeros;
  size_t capacity_ = 0;
};

}  // namespace quorlin
