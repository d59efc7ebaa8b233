#include "engine/keywords.h"

#include <cstring>

namespace quorlin {

namespace {
struct Entry {
  const char* word;
  Keyword keyword;
};

// Grouped by length; each group ends with a null word.
constexpr Entry Len2[] = {{"IF", Keyword::If}, {"DO", Keyword::Do}, {"OF", Keyword::Of}, {nullptr, Keyword::None}};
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
constexpr Entry Len14[] = {{"IMPLEMENTATION", Keyword::Implementation}, {nullptr, Keyword::None}};

const Entry* GroupFor(size_t n) {
  switch (n) {
    case 2: return Len2;
    case 3: return Len3;
    case 4: return Len4;
    case 5: return Len5;
    case 6: return Len6;
    case 7: return Len7;
    case 8: return Len8;
    case 9: return Len9;
    case 10: return Len10;
    case 11: return Len11;
    case 14: return Len14;
    default: return nullptr;
  }
}
}  // namespace

Keyword ClassifyKeyword(std::string_view upper) {
  const Entry* e = GroupFor(upper.size());
  if (!e) return Keyword::None;
  for (; e->word; ++e)
    if (e->word[0] == upper[0] && std::memcmp(e->word, upper.data(), upper.size()) == 0) return e->keyword;
  return Keyword::None;
}

}  // namespace quorlin
