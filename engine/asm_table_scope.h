// Makes the assembler word table the current one for a scope: while an ASM
// block is laid out, and while the assembler dictionary is loaded into it.
#pragma once
#include <cstdint>

#include "engine/formatter.h"

namespace quorlin {

class AsmTableScope {
 public:
  explicit AsmTableScope(Formatter& f) : f_(f), keptTable_(f.KeywordTable), keptCount_(f.KeywordCount) {
    f.KeywordTable = f.AsmKeywordTable;
    f.KeywordCount = f.AsmKeywordCount;
  }
  // Whatever was loaded into the current table stays the assembler table's.
  ~AsmTableScope() {
    f_.AsmKeywordCount = f_.KeywordCount;
    f_.KeywordTable = keptTable_;
    f_.KeywordCount = keptCount_;
  }
  AsmTableScope(const AsmTableScope&) = delete;
  AsmTableScope& operator=(const AsmTableScope&) = delete;

 private:
  Formatter& f_;
  WordTable* const keptTable_;
  const int16_t keptCount_;
};

}  // namespace quorlin
