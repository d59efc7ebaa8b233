// The plain-word rule's quick part, inline where most words pass: in the
// rule loops that scan them and in WritePlainWord.
#pragma once
#include <array>

#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

// A quote before or after the word may join pieces of one constant.
inline constexpr std::array<bool, 256> Quotes = [] {
  std::array<bool, 256> t{};
  t['\''] = t['"'] = true;
  return t;
}();

// The words most plain words are: the spacing told from the last bytes
// alone and the word written with no call. The rest, and whatever the
// printer cannot write so, take the whole rule.
[[gnu::always_inline]] inline void Formatter::PlainWordRule() {
  if (!ParenBreakAdded) {
    const uint8_t u = static_cast<uint8_t>(CurWordUpper.front());
    if (u == ';' && CurWordUpper.size() == 1 && !InParens) return WriteStatementEnd();
    const uint8_t p = PrevWordLastChar();
    size_t lead;
    if (p == ';') {
      lead = WordInParens ? 1 : IndentText.size();
    } else if (p == ' ') {
      lead = 0;
    } else if (p == '.') {
      // "a.b"; a word apart from the dot is for the whole rule.
      if (!WordTouchesPrevious) return WritePlainWordWhole();
      lead = 0;
    } else {
      const char w = WordOut.front();
      if (Quotes[p] || Quotes[static_cast<uint8_t>(w)]) return WritePlainWordWhole();
      if (IsSeparator(u) && !IsSpacedOperator(p)) {
        // "a," and "a;" in parentheses join; a "." apart from the word
        // before is for the whole rule.
        if ((u == '.' && !WordTouchesPrevious) || CurWordUpper.empty()) return WritePlainWordWhole();
        lead = 0;
      } else {
        lead = 1;
      }
    }
    if (Out.WordStraight(WordOut, lead, ReadPos)) return;
  }
  WritePlainWordWhole();
}

[[gnu::always_inline]] inline void Formatter::DispatchScanned() {
  // The few words a ":", "{" or "(" begins that DispatchWord gives a rule
  // (a case label's ":", a directive) are told as it tells them.
  if (curKeyword_ == Keyword::None &&
      (!MayOpenRule(static_cast<uint8_t>(CurWordUpper.front())) || (!IsCaseLabelColon() && !IsDirective())))
    return PlainWordRule();
  DispatchWord();
}

}  // namespace quorlin
