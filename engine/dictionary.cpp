// Loading the two reserved-word dictionaries and looking words up in them.
#include <algorithm>
#include <cstring>

#include "engine/buffered_file.h"
#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

void WordTable::SetEntry(int n, std::string_view word) {
  uint8_t* e = Data + (n - 1) * EntrySize;
  const size_t len = std::min<size_t>(word.size(), MaxWordLength);
  e[0] = static_cast<uint8_t>(len);
  std::memcpy(e + 1, word.data(), len);
  const uint8_t first = len ? UpperAscii(static_cast<uint8_t>(word[0])) : 0;
  FirstChars[first >> 3] |= static_cast<uint8_t>(1u << (first & 7));
}

int16_t ReadWordTable(BufferedFile& file, WordTable& table) {
  std::memset(table.FirstChars, 0, sizeof table.FirstChars);
  int n = 0;
  while (n < WordTable::MaxEntries && !file.AtEof()) table.SetEntry(++n, file.ReadLine());
  return static_cast<int16_t>(n);
}

bool Formatter::LoadDictionary() {
  // Tables shared with other engines are never written.
  if (sharedTables_.Pascal) return false;
  BufferedFile file;
  if (!file.Open(DictionaryName, ReadMode)) return false;
  // The memo must not outlive the table contents it describes.
  for (int i = 0; i < MemoSlots; ++i) memo_[i].table = nullptr;
  KeywordCount = ReadWordTable(file, *KeywordTable);
  file.Close();
  return true;
}

bool Formatter::LoadAsmDictionary() {
  WordTable* const keptTable = KeywordTable;
  const int16_t keptCount = KeywordCount;
  std::string keptName = std::move(DictionaryName);

  KeywordTable = AsmKeywordTable;
  KeywordCount = AsmKeywordCount;
  DictionaryName = AsmDictionaryName;
  bool ok = false;
  try {
    ok = LoadDictionary();
  } catch (...) {
    KeywordTable = keptTable;
    KeywordCount = keptCount;
    DictionaryName = std::move(keptName);
    throw;
  }
  AsmKeywordTable = KeywordTable;
  AsmKeywordCount = KeywordCount;
  AsmDictionaryName = DictionaryName;

  DictionaryName = std::move(keptName);
  KeywordCount = keptCount;
  KeywordTable = keptTable;
  return ok;
}

namespace {
// Compares upper-cased forms byte by byte, unsigned, the shorter first.
int CompareUpper(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = UpperAscii(static_cast<uint8_t>(a[i]));
    const uint8_t y = UpperAscii(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

int Formatter::FindWord(std::string_view word) const {
  // No entry is longer than 25 characters, so a longer word never matches.
  if (KeywordCount <= 0 || word.size() > WordTable::MaxWordLength) return 0;
  char key[WordTable::MaxWordLength];
  for (size_t i = 0; i < word.size(); ++i) key[i] = static_cast<char>(UpperTable[static_cast<uint8_t>(word[i])]);
  return FindUpperWord(std::string_view(key, word.size()));
}

int Formatter::FindUpperWord(std::string_view key) const {
  if (KeywordCount <= 0 || key.size() > WordTable::MaxWordLength) return 0;
  if (!KeywordTable->MayHoldFirst(key.empty() ? 0 : static_cast<uint8_t>(key[0]))) return 0;
  uint32_t h = static_cast<uint32_t>(key.size()) * 0x9E3779B1u;
  for (char c : key) h = (h ^ static_cast<uint8_t>(c)) * 0x01000193u;
  const std::string_view word = key;
  LookupMemo& m = memo_[(h ^ (h >> 15)) & (MemoSlots - 1)];
  if (m.table == KeywordTable && m.count == KeywordCount && m.length == word.size() &&
      std::memcmp(m.key, key.data(), word.size()) == 0)
    return m.entry;
  const int entry = SearchWord(word);
  m.table = KeywordTable;
  m.count = KeywordCount;
  m.length = static_cast<uint8_t>(word.size());
  std::memcpy(m.key, key.data(), word.size());
  m.entry = static_cast<int16_t>(entry);
  return entry;
}

// The binary search itself, on the table as it lies: an unsorted table misses.
int Formatter::SearchWord(std::string_view word) const {
  int lo = 1, hi = KeywordCount;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareUpper(word, KeywordTable->Entry(mid));
    if (c > 0) {
      lo = mid + 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      return mid;
    }
  }
  return 0;
}

bool Formatter::LookUpWord(std::string& word) const {
  const int n = FindWord(word);
  if (n == 0) return false;
  word.assign(KeywordTable->Entry(n));
  return true;
}

}  // namespace quorlin
