// The Object Pascal dialects' constructs: generics' brackets.
#include "engine/formatter.h"

namespace quorlin {

// The "<" of a generic and everything to its ">" written tight:
// TDictionary<string, TList<Integer>>. No word inside is a construct.
void Formatter::GenericRule() {
  WriteText(WordOut);
  for (int depth = 1; depth > 0;) {
    ScanWord();
    if (CurWord.empty() && AtEndOfSource()) return;
    const char c = CurWordUpper[0];
    if (curKeyword_ == Keyword::GenericOpen) {
      ++depth;
      WriteText(WordOut);
    } else if (c == '>') {
      // Two brackets apart in the source stay apart: ">>" is another token.
      if (PrevWordLastChar() == '>' && !WordTouchesPrevious) WriteText(" ", WordOut);
      else WriteText(WordOut);
      for (size_t i = 0; i < CurWordUpper.size() && CurWordUpper[i] == '>'; ++i) --depth;
    } else if (PrevWordLastChar() == '<' || c == ';') {
      WriteText(WordOut);
    } else if (PrevWordLastChar() == ';') {
      WriteText(" ", WordOut);
    } else {
      WritePlainWord();
    }
  }
}

}  // namespace quorlin
