// Loading the two reserved-word dictionaries and looking words up in them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/buffered_file.h"
#include "engine/asm_table_scope.h"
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
  IndexedCount = -1;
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

int WordTable::Search(std::string_view upper, int count) const {
  int lo = 1, hi = count;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareUpper(upper, Entry(mid));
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

void WordTable::BuildIndex(int count, bool dialectWords) {
  static_assert(std::is_trivially_default_constructible_v<IndexSlot>, "the index is taken from calloc");
  // At most a quarter full, so a probe for a word the table lacks (most
  // words) mostly ends at the first slot; never more slots than the
  // largest table takes at half full.
  const int extra = dialectWords ? DialectKeywordCount : 0;
  uint32_t slots = 16;
  while (slots < 4u * static_cast<uint32_t>(std::max(count, 0) + extra) && slots < 8192) slots *= 2;
  // Zeroed by calloc: fresh pages are not cleared a second time. Without
  // room, no index: lookups take the binary search, which answers the same.
  Index.reset(static_cast<IndexSlot*>(std::calloc(slots, sizeof(IndexSlot))));
  if (!Index) {
    IndexedCount = -1;
    MissKind = -1;
    return;
  }
  IndexMask = slots - 1;
  // In a table sorted without repeats the search finds each entry where
  // it lies: its number is the answer, no search needed.
  bool strictlySorted = true;
  for (int n = 2; n <= count && strictlySorted; ++n) strictlySorted = CompareUpper(Entry(n - 1), Entry(n)) < 0;
  int keywords = 0;
  // The entries' forms; then, for the dialects, their words as classes alone.
  for (int n = 1; n <= count + extra; ++n) {
    const bool entry = n <= count;
    const std::string_view e = entry ? Entry(n) : DialectKeyword(n - count - 1);
    char upper[32] = {};
    for (size_t i = 0; i < e.size(); ++i) upper[i] = static_cast<char>(UpperTable[static_cast<uint8_t>(e[i])]);
    const std::string_view key(upper, e.size());
    const uint32_t hash = WordHash(key);
    for (uint32_t i = hash;; ++i) {
      IndexSlot& s = Index[i & IndexMask];
      if (s.Key == 0) {
        s.Hash = hash;
        s.Key = static_cast<int16_t>(entry ? n : -1);
        s.Found = static_cast<int16_t>(!entry ? 0 : strictlySorted ? n : Search(key, count));
        s.Length = static_cast<uint8_t>(e.size());
        s.Kind = ClassifyKeyword(key);
        if (dialectWords && s.Kind == Keyword::None) s.Kind = ClassifyDialectKeyword(key);
        if (s.Kind != Keyword::None) ++keywords;
        std::memcpy(s.Upper, upper, sizeof s.Upper);
        break;
      }
      // A form held twice: the search gives one answer for both.
      if (s.Hash == hash && s.Length == e.size() && s.Holds(upper, e.size())) break;
    }
  }
  // An empty table is never looked up through the index: FindGroups then
  // needs one test for both.
  IndexedCount = count > 0 ? count : -1;
  // Each form has one slot, so every class counted once means all are there.
  const bool everyKeyword = keywords == KeywordKinds + (dialectWords ? DialectKeywordCount : 0);
  MissKind = everyKeyword ? static_cast<int8_t>(Keyword::None) : -1;
}

namespace {
// The next line without its line end, held in `room`: one byte more than an
// entry takes, where a CR may still end it. False for a longer line, read no
// further, so that a line of any length costs no memory.
bool ReadEntryLine(BufferedFile& file, char (&room)[WordTable::MaxWordLength + 1], std::string_view& line) {
  size_t n = 0;
  if (!file.ReadLineInto(room, sizeof room, n)) return false;
  if (n > 0 && room[n - 1] == 13) --n;
  line = {room, n};
  return n <= WordTable::MaxWordLength;
}
}  // namespace

int16_t ReadWordTable(BufferedFile& file, WordTable& table, int& longLine) {
  std::memset(table.FirstChars, 0, sizeof table.FirstChars);
  longLine = 0;
  char room[WordTable::MaxWordLength + 1];
  int n = 0;
  while (n < WordTable::MaxEntries && !file.AtEof()) {
    std::string_view line;
    if (!ReadEntryLine(file, room, line)) {
      longLine = n + 1;
      break;
    }
    table.SetEntry(++n, line);
  }
  table.BuildIndex(n);
  return static_cast<int16_t>(n);
}

int16_t MergeWordTables(WordTable& into, int intoCount, const WordTable& from, int fromCount) {
  std::vector<std::string> words;
  for (int n = 1; n <= fromCount; ++n) words.emplace_back(from.Entry(n));
  for (int n = 1; n <= intoCount; ++n) words.emplace_back(into.Entry(n));
  // Stable: of two entries with one form, the one of `from` comes first.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return CompareUpper(a, b) < 0; });
  int count = 0;
  std::memset(into.FirstChars, 0, sizeof into.FirstChars);
  for (size_t i = 0; i < words.size() && count < WordTable::MaxEntries; ++i) {
    if (i > 0 && CompareUpper(words[i - 1], words[i]) == 0) continue;
    into.SetEntry(++count, words[i]);
  }
  into.BuildIndex(count, true);
  return static_cast<int16_t>(count);
}

bool Formatter::LoadDictionary(const std::string& name) {
  // Tables shared with other engines are never written.
  if (sharedTables_.Pascal) return false;
  DictionaryLongLine = 0;
  BufferedFile file;
  if (!file.Open(name, ReadMode)) return false;
  KeywordCount = ReadWordTable(file, *KeywordTable, DictionaryLongLine);
  file.Close();
  return DictionaryLongLine == 0;
}

bool Formatter::LoadAsmDictionary() {
  AsmTableScope scope(*this);
  return LoadDictionary(AsmDictionaryName);
}

bool Formatter::LoadObjPasDictionary() {
  if (sharedTables_.Pascal) return false;
  if (!ownedObjPasTable_) ownedObjPasTable_ = std::make_shared<WordTable>();
  WordTable* const kept = KeywordTable;
  const int16_t keptCount = KeywordCount;
  KeywordTable = ownedObjPasTable_.get();
  const bool loaded = LoadDictionary(ObjPasDictionaryName);
  const int16_t own = KeywordCount;
  KeywordTable = kept;
  KeywordCount = keptCount;
  if (!loaded) return false;
  ObjPasKeywordTable = ownedObjPasTable_.get();
  ObjPasKeywordCount = MergeWordTables(*ObjPasKeywordTable, own, *KeywordTable, KeywordCount);
  return true;
}

int Formatter::FindWord(std::string_view word) const {
  // No entry is longer than 25 characters, so a longer word never matches.
  if (KeywordCount <= 0 || word.size() > WordTable::MaxWordLength) return 0;
  char key[32] = {};
  for (size_t i = 0; i < word.size(); ++i) key[i] = static_cast<char>(UpperTable[static_cast<uint8_t>(word[i])]);
  return KeywordTable->FindPadded(key, word.size(), WordHash(std::string_view(key, word.size())), KeywordCount);
}

int Formatter::FindUpperWord(std::string_view upper) const {
  return KeywordTable->Find(upper, WordHash(upper), KeywordCount);
}

bool Formatter::LookUpWord(std::string& word) const {
  const int n = FindWord(word);
  if (n == 0) return false;
  word.assign(KeywordTable->Entry(n));
  return true;
}

}  // namespace quorlin
