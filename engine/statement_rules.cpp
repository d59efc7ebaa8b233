// BEGIN, IF, ELSE, FOR, WHILE/WITH, REPEAT, CASE and case labels.
#include "engine/formatter.h"
#include "engine/plain_word.h"

namespace quorlin {

// A block (BEGIN or ASM) closes the declaration section before it and, at
// column 0, stands after a blank line unless a heading came directly before.
void Formatter::StartBlock() {
  if (SectionOpen) {
    SectionOpen = 0;
    Outdent();
  }
  if (IndentText.empty() && !AfterHeading) WriteLine();
  AfterHeading = 0;
  ProcTypeHeading = 0;
}

void Formatter::BeginRule() {
  StartBlock();
  KeywordLine();
  Indent();
  BodyUntil(Keyword::End);
  CloseBlock();
}

void Formatter::IfRule() {
  HeaderUntil(Keyword::Then);
  ScanWord();
  DispatchScanned();
  PeekWord();
  if (nextKeyword_ == Keyword::Else) {
    ScanWord();
    Outdent();
    ElseRule();
    Indent();
  }
  Outdent();
}

void Formatter::ElseRule() {
  const uint8_t keptInCaseBody = InCaseBody;
  if (PrevWord != ";") WriteLine();
  KeywordLine();
  Indent();
  ScanWord();
  DispatchScanned();
  Outdent();
  InCaseBody = keptInCaseBody;
}

void Formatter::ForRule() {
  HeaderUntil(Keyword::Do);
  ScanWord();
  DispatchScanned();
  Outdent();
}

void Formatter::WhileRule() { ForRule(); }

void Formatter::RepeatRule() {
  KeywordLine();
  Indent();
  BodyUntil(Keyword::Until);
  CloseBlock();
}

void Formatter::CaseRule() {
  HeaderUntil(Keyword::Of);
  for (;;) {
    ScanWord();
    if (curKeyword_ == Keyword::End || SourceEndStopsLoop()) break;
    InCaseBody = 1;
    DispatchScanned();
  }
  CloseBlock();
  InCaseBody = 0;
}

// The operators before the ":" as the plain-word rule writes them, then the
// label's line end, as for a lone ":".
void Formatter::ColonAfterOperatorRule() {
  WritePlainWord();
  WriteLine();
  ForceSemicolon();
  Indent();
  ScanWord();
  DispatchScanned();
  Outdent();
}

void Formatter::CaseLabelRule() {
  WriteLine(WordOut);
  ForceSemicolon();
  Indent();
  ScanWord();
  DispatchScanned();
  Outdent();
}

}  // namespace quorlin
