// What a look-ahead keeps for the scan that takes its word: what the scan
// found besides the word, and everything the scan depended on, in one
// struct compared as a whole, so that a new dependency cannot be left out
// of the test that the look-ahead still holds.
#pragma once
#include <cstdint>

#include "engine/keywords.h"

namespace quorlin {

struct WordTable;

struct ScanDependencies {
  int32_t From = -1;  // where the scan began; -1: the look-ahead describes no scan
  const WordTable* Table = nullptr;
  int16_t Count = 0;
  uint8_t ObjectDecl = 0;
  int32_t Depth = 0;  // parentheses open before the word
  uint16_t Cases = 0;  // the case rules, keyword << 8 | identifier
  // For a word that began with "^" or "#": whether carets before "[", "\"
  // and "]" were control characters after the word before (0 or 1); -1:
  // the word does not depend on it.
  int8_t Carets = -1;
  bool operator==(const ScanDependencies&) const = default;
};

// What one scan found besides its words.
struct ScanFacts {
  ScanDependencies Depends;
  int32_t End = 0;
  int32_t DepthAfter = 0;
  // The last parenthesis taken, 0 for none; a line end added after a ")"
  // (after an object's ancestor list), at BreakAt in the word, after the
  // source byte BreakSource: the printer writes it there.
  uint8_t LastParen = 0;
  bool BreakAdded = false;
  int32_t BreakAt = 0, BreakSource = 0;
  bool BreakBefore = false, Touches = false;
  // The end of the last ordinary comment before the word; -1: none.
  int32_t CommentsEnd = -1;
  Keyword Kind = Keyword::None;
};

}  // namespace quorlin
