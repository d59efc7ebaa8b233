// A dictionary as loaded: up to 2520 entries of at most 25 characters, in one
// 65520-byte block of 26-byte entries (a length byte, then the characters),
// and a hash index over their upper-cased forms.
#pragma once
#include <cstdint>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/copy_bytes.h"
#include "engine/keywords.h"

namespace quorlin {

class BufferedFile;

// The hash of an upper-cased word that the index is keyed by: its length and
// its first and last groups of eight bytes, so it costs the same for any
// word and needs no pass of its own: the scanner has both groups at hand
// when it converts the word (ConvertEights).
constexpr uint32_t MixWordHash(uint64_t first, uint64_t last, size_t n) {
  const uint64_t h = (first * 0x9E3779B97F4A7C15ull) ^ (last * 0xC2B2AE3D27D4EB4Full) ^ n;
  return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h);
}
inline uint32_t WordHash(std::string_view upper) {
  const char* p = upper.data();
  const size_t n = upper.size();
  const uint64_t first = LoadBytes(p, n < 8 ? n : 8);
  const size_t at = n > 8 ? (n - 1) & ~size_t{7} : n;
  return MixWordHash(first, LoadBytes(p + at, n - at), n);
}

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
  // Changes an entry; the index is then stale until BuildIndex.
  void SetEntry(int n, std::string_view word);
  bool MayHoldFirst(uint8_t upper) const { return FirstChars[upper >> 3] & (1u << (upper & 7)); }

  // The binary search over the first `count` entries, as they lie: the
  // entry number whose upper-cased form equals `upper`, 0 when the search
  // misses (an unsorted table may miss a word it holds).
  int Search(std::string_view upper, int count) const;
  // Indexes the first `count` entries: every upper-cased form they hold
  // with what Search gives for it, so that Find answers as Search does,
  // for unsorted tables and repeated entries too. With dialectWords the
  // forms' classes are the Object Pascal dialects' (ClassifyDialectKeyword
  // after ClassifyKeyword), and the dialects' words the table lacks get
  // slots of their own that find no entry but tell the class: the index
  // classifies every word, and the scan asks no more.
  void BuildIndex(int count, bool dialectWords = false);
  // Search's answer, through the index when it describes the first `count`
  // entries; `hash` is WordHash(upper).
  int Find(std::string_view upper, uint32_t hash, int count) const {
    if (count <= 0 || upper.size() > MaxWordLength) return 0;
    char padded[32] = {};
    CopyBytes(padded, upper.data(), upper.size());
    return FindPadded(padded, upper.size(), hash, count);
  }
  // The same for a word whose buffer holds its length rounded up to a
  // multiple of eight (a WordText).
  int FindPadded(const char* upper, size_t n, uint32_t hash, int count) const {
    const uint64_t first = LoadBytes(upper, n < 8 ? n : 8);
    const uint64_t last = n > 8 && n <= 16 ? LoadBytes(upper + 8, n - 8) : 0;
    int8_t kind;
    return FindGroups(upper, n, first, last, hash, count, kind);
  }
  // The same, given for a word of at most sixteen bytes its two groups of
  // eight as loads would hold them (zeros past the word), to compare at once.
  // kind := the word's Keyword class where the index tells it (the word is
  // an entry's form, or missing from an index that holds every keyword),
  // -1 otherwise.
  int FindGroups(const char* upper, size_t n, uint64_t first, uint64_t last, uint32_t hash, int count,
                 int8_t& kind) const {
    kind = -1;
    if (count != IndexedCount) {
      if (count <= 0 || n > MaxWordLength || !MayHoldFirst(n == 0 ? 0 : static_cast<uint8_t>(upper[0]))) return 0;
      return Search(std::string_view(upper, n), count);
    }
    // The index holds only the entries' forms, so it misses every word whose
    // first character no entry has, and a miss mostly ends at the first slot.
    // No form is longer than an entry can be: a longer word misses as well.
    for (uint32_t i = hash;; ++i) {
      const IndexSlot& s = Index[i & IndexMask];
      if (s.Key == 0) {
        kind = MissKind;
        return 0;
      }
      if (s.Hash == hash && s.Length == n &&
          (n <= 16 ? s.Upper[0] == first && s.Upper[1] == last : s.Holds(upper, n))) {
        kind = static_cast<int8_t>(s.Kind);
        return s.Found;
      }
    }
  }

 private:
  struct IndexSlot {
    uint32_t Hash;
    int16_t Key;    // an entry whose upper-cased form is the slot's key; 0: empty, -1: a class alone
    int16_t Found;  // Search's answer for that form
    uint8_t Length;
    Keyword Kind;  // ClassifyKeyword of the form (and the dialects' class)
    // The form itself, zeros after it, compared eight bytes at a time.
    uint64_t Upper[4];
    bool Holds(const char* upper, size_t n) const {
      for (size_t at = 0; at < n; at += 8) {
        uint64_t x;
        std::memcpy(&x, upper + at, 8);
        const size_t left = n - at;
        if (left < 8) {
          if constexpr (std::endian::native == std::endian::little) {
            x &= (uint64_t{1} << (8 * left)) - 1;
          } else {
            x &= ~uint64_t{0} << (64 - 8 * left);
          }
        }
        if (x != Upper[at / 8]) return false;
      }
      return true;
    }
  };
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<IndexSlot[], Free> Index;
  uint32_t IndexMask = 0;
  // The count the index describes, more than 0; -1: none.
  int IndexedCount = -1;
  // A missed word's class: none when the index holds the form of every
  // Keyword (and dialect word, for the dialects' table), -1 otherwise.
  int8_t MissKind = -1;
};

static_assert(sizeof(WordTable::Data) == 65520);

// Reads dictionary lines from the file into the table, one entry per line,
// indexes them and returns their count. Reading stops after MaxEntries
// lines: the rest of a longer file is never read. It stops too at a line
// longer than MaxWordLength, whose number goes to longLine (0: none), with
// the lines before it in the table.
int16_t ReadWordTable(BufferedFile& file, WordTable& table, int& longLine);

// into := the first intoCount entries of `into` and the first fromCount of
// `from`, sorted by their upper-cased forms, a form held by both once (as
// `from` spells it), indexed with the dialects' classes; returns the new count.
int16_t MergeWordTables(WordTable& into, int intoCount, const WordTable& from, int fromCount);

// Both tables of a run once loaded, for several engines to share: nothing
// writes them any more, so engines on several threads may read them at once.
struct WordTables {
  std::shared_ptr<const WordTable> Pascal;
  std::shared_ptr<const WordTable> Assembler;
  // The Pascal table with the Object Pascal words merged in; null when no
  // dialect needs it.
  std::shared_ptr<const WordTable> ObjectPascal;
  int16_t PascalCount = 0;
  int16_t AssemblerCount = 0;
  int16_t ObjectPascalCount = 0;
};

}  // namespace quorlin
