// A dictionary as loaded: up to 2520 entries of at most 25 characters, in one
// 65520-byte block of 26-byte entries (a length byte, then the characters).
#pragma once
#include <cstdint>
#include <string_view>

namespace quorlin {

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

}  // namespace quorlin
