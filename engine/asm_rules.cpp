// Built-in assembler blocks, one instruction per line, and directives.
#include "engine/asm_table_scope.h"
#include "engine/formatter.h"

namespace quorlin {

void Formatter::AsmRule() {
  StartBlock();
  WriteIndentedWord();
  ForceSemicolon();
  {
    // The block's words, its END included, are spelled by the assembler table.
    AsmTableScope scope(*this);
    Indent();
    Indent();
    for (;;) {
      ScanWord();
      if (curKeyword_ == Keyword::End || SourceEndStopsLoop()) break;
      AsmWordRule();
    }
    Outdent();
    Outdent();
  }

  EndOpenLine();
  WriteIndentedWord();
}

void Formatter::AsmWordRule() {
  // An instruction begins after a line end or comment, after ";" (the line
  // start after ASM included) or after a label's ":"; an operand that shares
  // a name with an instruction stays on its line.
  const uint8_t p = PrevWordLastChar();
  const bool instructionStart = BreakBeforeWord || p == ';' || p == ':';
  if (instructionStart && FindWord(WordOut)) {
    WriteText("\r\n", IndentText, WordOut);
  } else if ((instructionStart || (!WordOut.empty() && WordOut[0] == '@')) && PeekChar() == ':') {
    Outdent();
    WriteText("\r\n", IndentText, WordOut);
    Indent();
  } else if (JoinsWithoutSpace()) {
    WriteText(WordOut);
  } else {
    WriteText(" ", WordOut);
  }
}

void Formatter::DirectiveRule() {
  // At column 0 after a "^", "^{" would read as a control character.
  WriteLine(IndentText.empty() && Out.LastWritten() == '^' ? Piece(" ") : Piece(IndentText), WordOut);
  ForceSemicolon();
}

}  // namespace quorlin
