// A dictionary as loaded: up to 2520 entries of at most 25 characters, in one
// 65520-byte block of 26-byte entries (a length byte, then the characters).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

namespace quorlin {

class BufferedFile;

struct WordTable {
  static constexpr int MaxEntries = 2520;
  static constexpr int EntrySize = 26;
  static constexpr int MaxWordLength = 25;
  uint8_t Data[MaxEntries * EntrySize];
  // Upper-cased first characters of the entries set so far: a word whose
  // first character is not among them cannot be found, so its search is skipped.
  uint8_t FirstChars[32] = {};

  // Entries are numbered from 1, as in the file.
  std::string_view Entry(int n) const {
    const uint8_t* e = Data + (n - 1) * EntrySize;
    return {reinterpret_cast<const char*>(e + 1), e[0]};
  }
  void SetEntry(int n, std::string_view word);
  bool MayHoldFirst(uint8_t upper) const { return FirstChars[upper >> 3] & (1u << (upper & 7)); }
};

static_assert(sizeof(WordTable::Data) == 65520);

// Reads dictionary lines from the file into the table, one entry per line
// (its first 25 characters), and returns their count. Reading stops after
// MaxEntries lines: the rest of a longer file is never read.
int16_t ReadWordTable(BufferedFile& file, WordTable& table);

// Both tables of a run once loaded, for several engines to share: nothing
// writes them any more, so engines on several threads may read them at once.
struct WordTables {
  std::shared_ptr<const WordTable> Pascal;
  std::shared_ptr<const WordTable> Assembler;
  int16_t PascalCount = 0;
  int16_t AssemblerCount = 0;
};

}  // namespace quorlin
