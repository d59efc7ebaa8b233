// Whole-word classification of CurWordUpper for the layout rules: a switch on
// the length and a handful of compares, no allocation, no map.
#pragma once
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/copy_bytes.h"

namespace quorlin {

enum class Keyword : uint8_t {
  None,
  Begin, If, Else, For, Repeat, While, Case, With,
  Procedure, Function, Constructor, Destructor,
  Record, Object, Private, Public,
  Var, Type, Const, Uses, Program, Unit, Library, Label,
  Virtual, Far, Near, Assembler, Interrupt, Forward, External,
  Interface, Implementation, Asm,
  End, Then, Do, Of, Until,
  // No dictionary class: an operator run the scan ended with a ":" after a
  // blank (") :"), which a case body may read as its label's colon; told
  // only in the repository forms.
  OperatorColon,
  // No dictionary class either: a "<" that opens a generic's type
  // parameters (TList<Integer>), told only in the Object Pascal dialects.
  GenericOpen,
  // An operator run that begins with "[": an attribute where a declaration
  // may begin; told only in the Object Pascal dialects.
  AttributeOpen,
  // The Object Pascal dialects' words (ClassifyDialectKeyword): none of
  // them is a keyword in tp.
  Class, DispInterface, Try, Except, Finally, On, Property, Operator, Generic,
  Protected, Published, Automated, Strict,
  Initialization, Finalization,
  ResourceString, ThreadVar, Exports, Package, Requires, Contains,
  // A method's or a routine's directive after its heading's ";" (override,
  // overload, cdecl, ...): it stays on the heading's line.
  Modifier,
};
// The classes a word can have besides None (Until is the last).
inline constexpr int KeywordKinds = static_cast<int>(Keyword::Until);

// The candidates of each (length, first letter): at most a few words, found
// with one index instead of a walk along the length's group, each held as
// its first sixteen bytes (zeros after the word) to compare in two loads.
struct KeywordIndex {
  static constexpr size_t MaxLength = 14;
  struct Candidate {
    uint64_t Lo = 0, Hi = 0;
    Keyword Kind = Keyword::None;
  };
  struct Slot {
    Candidate Entries[4];
  };
  Slot Slots[MaxLength + 1][26] = {};
};
extern const KeywordIndex Keywords;

// The word of n bytes whose first sixteen, as two loads from memory would
// hold them (zeros past the word), are lo and hi. Inline: every scanned word
// is classified, from the groups its conversion to upper case gives.
inline Keyword ClassifyKeyword(uint64_t lo, uint64_t hi, size_t n) {
  if (n < 2 || n > KeywordIndex::MaxLength) return Keyword::None;
  const uint8_t firstByte = std::endian::native == std::endian::little ? lo & 0xFF : lo >> 56;
  const unsigned first = firstByte - static_cast<unsigned>('A');
  if (first >= 26) return Keyword::None;
  for (const KeywordIndex::Candidate& c : Keywords.Slots[n][first].Entries) {
    if (c.Kind == Keyword::None) break;
    if (c.Lo == lo && c.Hi == hi) return c.Kind;
  }
  return Keyword::None;
}

inline Keyword ClassifyKeyword(std::string_view upper) {
  const size_t n = upper.size();
  if (n > KeywordIndex::MaxLength) return Keyword::None;
  return ClassifyKeyword(LoadBytes(upper.data(), n < 8 ? n : 8), n > 8 ? LoadBytes(upper.data() + 8, n - 8) : 0, n);
}

inline bool IsHeadingKeyword(Keyword k) { return k >= Keyword::Procedure && k <= Keyword::Destructor; }
inline bool IsSectionKeyword(Keyword k) { return k >= Keyword::Var && k <= Keyword::Label; }
inline bool IsHeadingModifier(Keyword k) {
  return (k >= Keyword::Virtual && k <= Keyword::External) || k == Keyword::Modifier;
}

// The class of a word the Object Pascal dialects add, from its upper-cased
// form; None for any other word. Asked only in those dialects, for words
// the classic classes do not know.
Keyword ClassifyDialectKeyword(std::string_view upper);
// How many words ClassifyDialectKeyword tells, and each of them (0 to
// DialectKeywordCount - 1).
extern const int DialectKeywordCount;
std::string_view DialectKeyword(int i);

}  // namespace quorlin
