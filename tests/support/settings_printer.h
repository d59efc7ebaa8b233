// Settings as test failures show them: the names, then every choice after
// its option letter.
#pragma once
#include <ostream>

#include "app/settings.h"

namespace quorlin {

inline void PrintTo(const FormatSettings& s, std::ostream* os) {
  *os << "{in \"" << s.InputName << "\", out \"" << s.OutputName << "\", dict \"" << s.DictionaryName
      << "\", asm \"" << s.AsmDictionaryName << "\",";
  for (const ChoiceSpec& c : Choices) *os << " -" << static_cast<char>(c.Option + 32) << int{s.*c.Field};
  *os << "}";
}

}  // namespace quorlin
