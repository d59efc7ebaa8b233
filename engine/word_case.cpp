// Respelling of every scanned word: reserved words by KeywordCase, other
// identifiers by IdentifierCase, everything else as scanned.
#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

namespace {
// out := the word in lower case; out may be the word itself.
void AssignLower(WordText& out, std::string_view word) {
  const size_t n = word.size();
  const char* s = word.data();
  char* d = out.Resize(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<char>(LowerAscii(static_cast<uint8_t>(s[i])));
}
}  // namespace

void Formatter::ApplyWordCase(std::string& word) {
  std::string upper;
  AssignUpperCaseAscii(upper, word);
  WordText out;
  RespellInto(out, word, upper, WordHash(upper));
  word.assign(out.view());
  ReportProgress();
}

void Formatter::RespellInto(WordText& out, std::string_view raw, std::string_view upper, uint32_t hash) {
  // Written once, in its final case.
  if (const int n = KeywordTable->Find(upper, hash, KeywordCount)) {
    switch (KeywordCase) {
      case 0: out.assign(KeywordTable->Entry(n)); break;
      case 1: out.assign(upper); break;
      case 2: AssignLower(out, raw); break;
      default: out.assign(raw); break;
    }
  } else if (!raw.empty() && IsIdentifierChar(static_cast<uint8_t>(raw[0]))) {
    switch (IdentifierCase) {
      case 0: {
        AssignLower(out, raw);
        const uint8_t first = static_cast<uint8_t>(out[0]);
        const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
        const size_t at = letter ? 0 : 1;
        if (at < out.size()) out[at] = static_cast<char>(UpperAscii(static_cast<uint8_t>(out[at])));
        break;
      }
      case 1: out.assign(upper); break;
      case 2: AssignLower(out, raw); break;
      default: out.assign(raw); break;
    }
  } else {
    out.assign(raw);
  }
}

}  // namespace quorlin
