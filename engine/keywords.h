// Whole-word classification of CurWordUpper for the layout rules: a switch on
// the length and a handful of compares, no allocation, no map.
#pragma once
#include <cstdint>
#include <string_view>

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
};

Keyword ClassifyKeyword(std::string_view upper);

inline bool IsHeadingKeyword(Keyword k) { return k >= Keyword::Procedure && k <= Keyword::Destructor; }
inline bool IsSectionKeyword(Keyword k) { return k >= Keyword::Var && k <= Keyword::Label; }
inline bool IsHeadingModifier(Keyword k) { return k >= Keyword::Virtual && k <= Keyword::External; }

}  // namespace quorlin
