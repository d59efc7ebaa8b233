// The whole input held in fixed 1024-byte blocks, readable at any index.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

namespace quorlin {

enum ErrorCode : uint8_t {
  ErrorPascalDictionary = 1,
  ErrorAsmDictionary = 2,
  ErrorInputFile = 3,
  ErrorOutputFile = 4,
  ErrorSourceTooLarge = 101,
  ErrorReadPastEnd = 102,
};

class SourceStore {
 public:
  static constexpr int32_t BlockSize = 1024;
  static constexpr int32_t MaxBlocks = 512;

  SourceStore() = default;
  SourceStore(const SourceStore&) = delete;
  SourceStore& operator=(const SourceStore&) = delete;

  // Slot 0 of every descendant's virtual table.
  virtual void ReportError(uint8_t code) = 0;

  void AppendByte(uint8_t b);
  // As AppendByte for each byte; false (error 101 reported) when the store
  // ran out of room, with the bytes that fitted kept.
  bool AppendBytes(const uint8_t* p, size_t n);

  // A byte at an index up to Length, for the scanner's own loops.
  uint8_t At(int32_t i) const { return i < Length ? Blocks[i >> 10][i & (BlockSize - 1)] : 0; }

  uint8_t ByteAt(int32_t i) {
    if (i < Length) return Blocks[i >> 10][i & (BlockSize - 1)];
    if (i == Length) return 0;  // the scanner's look-ahead relies on NUL here
    ReportError(ErrorReadPastEnd);
    return 0;
  }

  int32_t Length = 0;
  std::array<std::unique_ptr<uint8_t[]>, MaxBlocks> Blocks{};

 protected:
  ~SourceStore() = default;
};

}  // namespace quorlin
