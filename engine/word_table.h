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

  // Entries are numbered from 1, as in the file.
  std::string_view Entry(int n) const {
    const uint8_t* e = Data + (n - 1) * EntrySize;
    return {reinterpret_cast<const char*>(e + 1), e[0]};
  }
  void SetEntry(int n, std::string_view word);
};

static_assert(sizeof(WordTable) == 65520);

}  // namespace quorlin
