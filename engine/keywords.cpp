/*
 * Two word lists are turned into lookups here. The classic words are packed into a table, indexed
 * by length and first letter, that the header's inline ClassifyKeyword probes for scanned words;
 * it is filled during compilation, so nothing has to run before the first lookup. The dialect
 * words stay a plain array that ClassifyDialectKeyword walks, and the count and the index accessor
 * expose the same array to callers that enumerate it. Both lookups expect upper-cased text and
 * answer Keyword::None for a word they do not hold.
 */
#include "engine/keywords.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/copy_bytes.h"

namespace quorlin {

namespace {
struct Entry {
  const char* word;
  Keyword keyword;
};

// Grouped by length; each group ends with a null word.
constexpr Entry Len2[] = {{"IF", Keyword::If}, {"DO", Keyword::Do}, {"OF", Keyword::Of}, {nullptr, Keyword::None}};
// FOR and FAR share length and first letter, so both land in Slots[3][5], FOR as candidate 0 and
// FAR as candidate 1.
constexpr Entry Len3[] = {{"FOR", Keyword::For}, {"VAR", Keyword::Var}, {"FAR", Keyword::Far},
                          {"ASM", Keyword::Asm}, {"END", Keyword::End}, {nullptr, Keyword::None}};
constexpr Entry Len4[] = {{"ELSE", Keyword::Else}, {"CASE", Keyword::Case}, {"WITH", Keyword::With},
                          {"TYPE", Keyword::Type}, {"USES", Keyword::Uses}, {"UNIT", Keyword::Unit},
                          {"NEAR", Keyword::Near}, {"THEN", Keyword::Then}, {nullptr, Keyword::None}};
constexpr Entry Len5[] = {{"BEGIN", Keyword::Begin}, {"WHILE", Keyword::While}, {"CONST", Keyword::Const},
                          {"LABEL", Keyword::Label}, {"UNTIL", Keyword::Until}, {nullptr, Keyword::None}};
constexpr Entry Len6[] = {{"REPEAT", Keyword::Repeat}, {"RECORD", Keyword::Record}, {"OBJECT", Keyword::Object},
                          {"PUBLIC", Keyword::Public}, {nullptr, Keyword::None}};
constexpr Entry Len7[] = {{"PRIVATE", Keyword::Private}, {"PROGRAM", Keyword::Program},
                          {"LIBRARY", Keyword::Library}, {"VIRTUAL", Keyword::Virtual},
                          {"FORWARD", Keyword::Forward}, {nullptr, Keyword::None}};
constexpr Entry Len8[] = {{"FUNCTION", Keyword::Function}, {"EXTERNAL", Keyword::External}, {nullptr, Keyword::None}};
constexpr Entry Len9[] = {{"PROCEDURE", Keyword::Procedure}, {"ASSEMBLER", Keyword::Assembler},
                          {"INTERRUPT", Keyword::Interrupt}, {"INTERFACE", Keyword::Interface},
                          {nullptr, Keyword::None}};
constexpr Entry Len10[] = {{"DESTRUCTOR", Keyword::Destructor}, {nullptr, Keyword::None}};
constexpr Entry Len11[] = {{"CONSTRUCTOR", Keyword::Constructor}, {nullptr, Keyword::None}};
// Fourteen letters is KeywordIndex::MaxLength: a longer word would index past Slots and stop the
// build until that limit is raised.
constexpr Entry Len14[] = {{"IMPLEMENTATION", Keyword::Implementation}, {nullptr, Keyword::None}};

// A group left out here is never indexed. The position carries no meaning, since MakeIndex
// measures each word, which is why lengths 12 and 13 can be absent.
constexpr const Entry* Groups[] = {Len2, Len3, Len4, Len5, Len6, Len7, Len8, Len9, Len10, Len11, Len14};

constexpr KeywordIndex MakeIndex() {
  KeywordIndex index;
  for (const Entry* group : Groups)
    for (const Entry* e = group; e->word; ++e) {
      const size_t n = std::char_traits<char>::length(e->word);
      // The first letter must be A to Z: IF goes to Slots[2][8].
      KeywordIndex::Slot& s = index.Slots[n][e->word[0] - 'A'];
      // Takes the first free candidate. A slot holds four; a fifth word of the same length and
      // letter would read past the array, which constant evaluation rejects at compile time.
      int at = 0;
      while (s.Entries[at].Kind != Keyword::None) ++at;
      KeywordIndex::Candidate& c = s.Entries[at];
      // The zeros after the word are part of the key: INTERFACE becomes "INTERFAC" and "E" with
      // seven zeros, and a lookup matches only if its own loads are padded likewise.
      std::array<char, 8> lo{}, hi{};
      for (size_t i = 0; i < n; ++i) (i < 8 ? lo[i] : hi[i - 8]) = e->word[i];
      // As the two loads of a word see it, in the machine's byte order.
      c.Lo = std::bit_cast<uint64_t>(lo);
      c.Hi = std::bit_cast<uint64_t>(hi);
      // A Kind other than None is what marks the candidate as taken, both for the search above and
      // for the lookup's early stop.
      c.Kind = e->keyword;
    }
  return index;
}

}  // namespace

// Built when the program is compiled.
constexpr KeywordIndex Keywords = MakeIndex();

namespace {
struct DialectEntry {
  std::string_view word;
  Keyword keyword;
};
// Order does not affect classification, but it fixes the index DialectKeyword answers to. Words
// sharing Keyword::Modifier are laid out alike, so they need no kinds of their own.
constexpr DialectEntry DialectWords[] = {
    {"ON", Keyword::On},
    {"TRY", Keyword::Try},
    {"CDECL", Keyword::Modifier}, {"CLASS", Keyword::Class}, {"FINAL", Keyword::Modifier}, {"DISPID", Keyword::Modifier},
    {"INLINE", Keyword::Modifier}, {"EXCEPT", Keyword::Except}, {"PASCAL", Keyword::Modifier},
    {"STATIC", Keyword::Modifier}, {"STRICT", Keyword::Strict}, {"WINAPI", Keyword::Modifier},
    {"EXPORTS", Keyword::Exports}, {"FINALLY", Keyword::Finally}, {"MESSAGE", Keyword::Modifier},
    {"DYNAMIC", Keyword::Modifier}, {"GENERIC", Keyword::Generic}, {"PACKAGE", Keyword::Package},
    {"STDCALL", Keyword::Modifier},
    {"VARARGS", Keyword::Modifier}, {"ABSTRACT", Keyword::Modifier}, {"CONTAINS", Keyword::Contains},
    {"OPERATOR", Keyword::Operator}, {"OVERLOAD", Keyword::Modifier}, {"OVERRIDE", Keyword::Modifier},
    {"PLATFORM", Keyword::Modifier}, {"PROPERTY", Keyword::Property}, {"REGISTER", Keyword::Modifier},
    {"REQUIRES", Keyword::Requires}, {"SAFECALL", Keyword::Modifier}, {"AUTOMATED", Keyword::Automated},
    {"PROTECTED", Keyword::Protected}, {"PUBLISHED", Keyword::Published}, {"THREADVAR", Keyword::ThreadVar},
    {"DEPRECATED", Keyword::Modifier}, {"REINTRODUCE", Keyword::Modifier}, {"EXPERIMENTAL", Keyword::Modifier},
    {"FINALIZATION", Keyword::Finalization}, {"NOSTACKFRAME", Keyword::Modifier},
    {"DISPINTERFACE", Keyword::DispInterface}, {"UNIMPLEMENTED", Keyword::Modifier},
    {"INITIALIZATION", Keyword::Initialization}, {"RESOURCESTRING", Keyword::ResourceString},
};
}  // namespace

const int DialectKeywordCount = static_cast<int>(std::size(DialectWords));

// The length and letter bounds mirror the list, from ON to RESOURCESTRING and from A to W; a new
// word outside them would be rejected before the search. Length is tested first, so an empty view
// is never indexed.
Keyword ClassifyDialectKeyword(std::string_view upper) {
  // Only words of two to fourteen letters are any; most words are none.
  if (upper.size() < 2 || upper.size() > 14 || upper[0] < 'A' || upper[0] > 'W') return Keyword::None;
  // The first letter screens out most full compares: CLASS is compared whole with CDECL, fails,
  // then matches the next entry.
  for (const DialectEntry& e : DialectWords)
    if (e.word[0] == upper[0] && upper == e.word) return e.keyword;
  return Keyword::None;
}

// The index is not checked, so it must lie below DialectKeywordCount. The view points at a string
// literal and stays valid for the whole run.
std::string_view DialectKeyword(int i) { return DialectWords[i].word; }

}  // namespace quorlin
