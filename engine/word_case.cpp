// Respelling of every scanned word: reserved words by KeywordCase, other
// identifiers by IdentifierCase, everything else as scanned.
#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

void Formatter::ApplyWordCase(std::string& word) {
  std::string upper;
  AssignUpperCaseAscii(upper, word);
  ApplyWordCase(word, upper);
}

void Formatter::ApplyWordCase(std::string& word, std::string_view upper) {
  if (const int n = FindUpperWord(upper)) {
    switch (KeywordCase) {
      case 0: word.assign(KeywordTable->Entry(n)); break;
      case 1: MakeUpperCaseAscii(word); break;
      case 2: MakeLowerCaseAscii(word); break;
      default: break;
    }
  } else if (!word.empty() && IsIdentifierChar(static_cast<uint8_t>(word[0]))) {
    switch (IdentifierCase) {
      case 0: {
        MakeLowerCaseAscii(word);
        const uint8_t first = static_cast<uint8_t>(word[0]);
        const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
        const size_t at = letter ? 0 : 1;
        if (at < word.size()) word[at] = static_cast<char>(UpperAscii(static_cast<uint8_t>(word[at])));
        break;
      }
      case 1: MakeUpperCaseAscii(word); break;
      case 2: MakeLowerCaseAscii(word); break;
      default: break;
    }
  }
  ShowProgress(1);
}

}  // namespace quorlin
