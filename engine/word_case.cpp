// Respelling of every scanned word: reserved words by KeywordCase, other
// identifiers by IdentifierCase, everything else as scanned.
#include "engine/char_classes.h"
#include "engine/formatter.h"
#include "engine/word_case.h"

namespace quorlin {

void Formatter::ApplyWordCase(std::string& word) {
  const WordText raw(word);
  WordText upper;
  uint64_t first, last;
  ConvertEights<UpperEight>(upper.Resize(raw.size()), raw.data(), raw.size(), first, last);
  WordText out;
  int8_t kind;
  const bool name = !raw.empty() && IsIdentifierChar(static_cast<uint8_t>(raw[0]));
  RespellInto(out, raw.data(), upper.data(), raw.size(), first, last, name, kind);
  word.assign(out.view());
  ReportProgress();
}

}  // namespace quorlin
