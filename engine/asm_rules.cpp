// Built-in assembler blocks, one instruction per line, and directives.
#include "engine/asm_table_scope.h"
#include "engine/formatter.h"
#include "engine/white_space.h"

#include <algorithm>

namespace quorlin {

namespace {
// {$ENDIF} or {$IFEND}: it closes the code above it.
bool IsClosingDirective(std::string_view upper) {
  upper.remove_prefix(std::min(upper.size(), size_t{upper.starts_with("(*") ? 3u : 2u}));
  if (!upper.starts_with("ENDIF") && !upper.starts_with("IFEND")) return false;
  return upper.size() == 5 || !IsIdentifierChar(static_cast<uint8_t>(upper[5]));
}
}  // namespace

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
  if (objectPascal_) NoteAsmMode();
  if (KeepComments || Mends.DirectiveLines) return DirectiveOnItsLine();
  // At column 0 after a "^", "^{" would read as a control character.
  WriteLine(IndentText.empty() && Out.LastWritten() == '^' ? Piece(" ") : Piece(IndentText), WordOut);
  ForceSemicolon();
}

// A directive guards the code after it: one that began its source line
// starts its output line at that code's indentation, one after code
// follows it after one blank; the code after it starts the next line.
void Formatter::DirectiveOnItsLine() {
  // Before the directives that guard a heading comes the heading's lead,
  // so that its divider does not part them from it. An $ENDIF closes what
  // came before.
  if (headingLeadFor_ < 0 && !IsClosingDirective(CurWordUpper.view())) {
    const int32_t heading = HeadingAfterDirectives();
    if (heading >= 0) {
      // After a directive the heading is no procedural type's.
      HeadingLead(false);
      headingLeadFor_ = heading;
    }
  }
  if (!Out.RulesLineHasText()) {
    WriteLine(IndentText, WordOut);
  } else if (DirectiveBeganLine()) {
    WriteLine();
    WriteLine(IndentText, WordOut);
  } else {
    WriteLine(Out.LastWritten() == ' ' ? Piece("") : Piece(" "), WordOut);
  }
  ForceSemicolon();
}

bool Formatter::DirectiveBeganLine() const {
  int32_t at = CurrentWordStart();
  while (at > 0 && (At(at - 1) == ' ' || At(at - 1) == '\t')) --at;
  return at == 0 || At(at - 1) == 10 || At(at - 1) == 13;
}

// Where a procedure or function heading begins when only white space and
// directives lie between the current word and it; -1 otherwise. Comments
// that are dropped, or follow a directive on its line, do not count.
int32_t Formatter::HeadingAfterDirectives() {
  // Called after each directive: within the run the last walk passed, the
  // walk from here is the rest of that one (only blanks, comments on a
  // directive's line and directives lie there, as the scan read them).
  if (chainFrom_ >= 0 && ReadPos > chainFrom_ && ReadPos <= chainStop_) return chainHeading_;
  chainFrom_ = ReadPos;
  chainHeading_ = WalkDirectives(chainStop_);
  return chainHeading_;
}

// The walk of HeadingAfterDirectives; stop is where it ended.
int32_t Formatter::WalkDirectives(int32_t& stop) const {
  const uint8_t* const src = StoredBytes();
  int32_t pos = ReadPos;
  stop = Length;
  for (bool sameLine = true;;) {
    bool lineEnd = false;
    pos = SkipWhiteSpaceAt(src, pos, lineEnd);
    if (pos >= Length) return -1;
    sameLine = sameLine && !lineEnd;
    if ((!KeepComments || sameLine) && SkipComment(pos)) continue;
    sameLine = true;
    int32_t end = -1;
    if (src[pos] == '{' && src[pos + 1] == '$') {
      bool closed = true;
      end = nestComments_ ? NestedCommentEnd(pos, &closed) - 1 : FindByte(pos, '}');
      if (!closed) end = Length;
    } else if (src[pos] == '(' && src[pos + 1] == '*' && src[pos + 2] == '$') {
      for (int32_t i = pos + 3; i + 1 < Length; ++i)
        if (src[i] == '*' && src[i + 1] == ')') {
          end = i + 1;
          break;
        }
    } else {
      break;
    }
    if (end < 0 || end >= Length) {
      stop = pos;
      return -1;
    }
    pos = end + 1;
  }
  stop = pos;
  int32_t end = pos;
  while (end < Length && end - pos < 12 && IsIdentifierChar(src[end])) ++end;
  if (end - pos < 8 || end - pos > 11 || (end < Length && IsIdentifierChar(src[end]))) return -1;
  char upper[12] = {};
  for (int32_t i = pos; i < end; ++i) upper[i - pos] = static_cast<char>(src[i] >= 'a' && src[i] <= 'z' ? src[i] - 32 : src[i]);
  const std::string_view word(upper, static_cast<size_t>(end - pos));
  const bool heading = word == "PROCEDURE" || word == "FUNCTION" || word == "CONSTRUCTOR" || word == "DESTRUCTOR";
  return heading ? pos : -1;
}

}  // namespace quorlin
