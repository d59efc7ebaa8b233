// Declaration sections, headings and the divider, records with their variant
// parts, objects, visibility sections and the parts of a unit.
#include "engine/formatter.h"
#include "engine/keywords.h"

namespace quorlin {

void Formatter::SectionRule() {
  if (SectionOpen) {
    SectionOpen = 0;
    Outdent();
  }
  const Keyword k = ClassifyKeyword(CurWordUpper);
  if (k != Keyword::Program && k != Keyword::Unit && (!AfterHeading || ProcTypeHeading)) WriteLine();
  AfterHeading = 0;
  ProcTypeHeading = 0;
  KeywordLine();
  Indent();
  SectionOpen = 1;
}

void Formatter::DividerLine() {
  WriteLine("{============================================================================}");
}

void Formatter::HeadingRule() {
  ParenBreakAdded = 0;
  AfterHeading = 1;
  ProcTypeHeading = PrevWord == "= " ? 1 : 0;
  if (SectionOpen && !InObjectDecl && !ProcTypeHeading) {
    SectionOpen = 0;
    Outdent();
  }
  if (!InObjectDecl && !InInterfacePart && !ProcTypeHeading) {
    Outdent();
    if (ProcedureDivider) {
      WriteLine();
      DividerLine();
    }
    WriteLine();
  } else if (InInterfacePart && FirstInterfaceHeading && !InObjectDecl && !ProcTypeHeading) {
    WriteLine();
    FirstInterfaceHeading = 0;
  }
  if (!ProcTypeHeading) WriteText(IndentText);
  WriteText(WordOut);
}

void Formatter::RecordRule() {
  InRecordDecl = 1;
  Indent();
  WriteLine();
  KeywordLine();
  Indent();
  ScanWord();
  DispatchUntil("END");
  Outdent();
  EndOpenLine();
  WriteText(IndentText, WordOut);
  Outdent();
  InRecordDecl = 0;
}

namespace {
// Parentheses opened minus closed by an operator word; literals,
// directives and identifiers hold none that count.
int ParenBalance(const std::string& word) {
  if (word.empty() || word[0] == '\'' || word[0] == '"' || word[0] == '{' ||
      (word.size() > 1 && word[0] == '(' && word[1] == '*'))
    return 0;
  int n = 0;
  for (char c : word) n += (c == '(') - (c == ')');
  return n;
}
}  // namespace

void Formatter::VariantCaseRule() {
  // A variant part inside a variant's parentheses (the nested variant of an
  // event record) ends before the ")" that closes them; otherwise it would
  // run on to the record's END, and the enclosing part past it.
  const bool inVariant = InParens;
  int depth = 0;
  bool closedByParen = false;
  ++variantDepth_;
  HeaderUntil("OF");
  ScanWord();
  bool beforeEnd = false;
  for (;;) {
    if (inVariant) depth += ParenBalance(CurWord);
    PeekWord();
    beforeEnd = NextWordUpper == "END";
    if (beforeEnd || SourceEndStopsLoop()) break;
    if (inVariant && depth + ParenBalance(NextWordUpper) < 0) {
      closedByParen = true;
      break;
    }
    InCaseBody = 1;
    DispatchWord();
    ScanWord();
  }
  Outdent();
  // A nested part that still met END has taken the record's END from the
  // enclosing part, whose last ";" is then no longer the one before it.
  if (inVariant && !closedByParen) variantNested_ = true;
  // The last word of the variant part was not dispatched. It is written in
  // every case; only a trailing space, or the ";" before the record's END,
  // which Pascal does not need, is dropped.
  const std::string_view space = WordContinuesPrevious() ? "" : " ";
  if (closedByParen) {
    // The enclosing variant's ")" follows on the same line.
    WriteText(WordOut == ";" ? "" : space, WordOut);
  } else if (WordOut == ";" && (variantNested_ || !beforeEnd)) {
    // Not the ";" before the record's END: the source ended there.
    WriteLine(WordOut);
  } else if (WordOut.empty() || WordOut == ";") {
    if (PrevWordLastChar() != ';') WriteLine(" ");
  } else {
    std::string_view word(WordOut);
    if (word.back() == ' ') word.remove_suffix(1);
    WriteLine(space, word);
  }
  InCaseBody = 0;
  if (--variantDepth_ == 0) variantNested_ = false;
}

void Formatter::ObjectRule() {
  InObjectDecl = 1;
  Indent();
  WriteLine();
  KeywordLine();
  Indent();
  BodyUntil("END");
  CloseBlock();
  Outdent();
  InObjectDecl = 0;
  AfterHeading = 0;
}

void Formatter::VisibilityRule() {
  Indent();
  KeywordLine();
  Outdent();
}

void Formatter::UnitPartRule() {
  IndentText.clear();
  WriteLine("\r\n", WordOut);
  if (ClassifyKeyword(CurWordUpper) == Keyword::Interface) {
    InInterfacePart = 1;
    FirstInterfaceHeading = 1;
  } else {
    InInterfacePart = 0;
    FirstInterfaceHeading = 0;
    AfterHeading = 0;
    ProcTypeHeading = 0;
  }
}

}  // namespace quorlin
