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
  const Keyword k = curKeyword_;
  if (k == Keyword::Package) packageFile_ = true;
  if (inClassBody_) {
    // Among a type's members: no blank line, as before a method.
    EndOpenLine();
  } else if (k != Keyword::Program && k != Keyword::Unit && k != Keyword::Package &&
             (!AfterHeading || ProcTypeHeading)) {
    WriteLine();
  }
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
  if (classPrefix_) {
    // CLASS PROCEDURE: the lead and the indentation came before CLASS.
    classPrefix_ = false;
    ParenBreakAdded = 0;
    AfterHeading = 1;
    ProcTypeHeading = 0;
    return WriteText(" ", WordOut);
  }
  ParenBreakAdded = 0;
  AfterHeading = 1;
  ProcTypeHeading = PrevWord == "= " ? 1 : 0;
  // The directives before the heading may have written its lead already.
  if (headingLeadFor_ < 0 || headingLeadFor_ != CurrentWordStart()) HeadingLead(ProcTypeHeading);
  headingLeadFor_ = -1;
  if (!ProcTypeHeading) WriteText(IndentText);
  WriteText(WordOut);
}

// The section closed, then the blank line and the divider before a heading.
void Formatter::HeadingLead(bool procType) {
  // A method among a type's members of the Object Pascal dialects: no lead;
  // a section among them ends.
  if (inClassBody_) {
    if (SectionOpen && !procType) {
      SectionOpen = 0;
      Outdent();
    }
    return;
  }
  if (SectionOpen && !InObjectDecl && !procType) {
    SectionOpen = 0;
    Outdent();
  }
  if (!InObjectDecl && !InInterfacePart && !procType) {
    Outdent();
    // The author's own ruler above the heading stands for the divider.
    if (ProcedureDivider && !(KeepComments && Out.Comments.RulerAboveWord())) {
      WriteLine();
      DividerLine();
    }
    WriteLine();
  } else if (InInterfacePart && FirstInterfaceHeading && !InObjectDecl && !procType) {
    WriteLine();
    FirstInterfaceHeading = 0;
  }
}

void Formatter::RecordRule() {
  const int32_t keptDepth = recordParenDepth_;
  recordParenDepth_ = parenDepth_;
  InRecordDecl = 1;
  Indent();
  WriteLine();
  KeywordLine();
  Indent();
  ScanWord();
  variantLineEnded_ = 0;
  DispatchUntil(Keyword::End);
  // An advanced record's last section ends with it.
  CloseMemberSection();
  Outdent();
  // The variant part's last line is ended already.
  if (!variantLineEnded_) EndOpenLine();
  variantLineEnded_ = 0;
  WriteIndentedWord();
  Outdent();
  InRecordDecl = 0;
  recordParenDepth_ = keptDepth;
}

void Formatter::VariantCaseRule() {
  HeaderUntil(Keyword::Of);
  ScanWord();
  bool beforeEnd = false;
  for (;;) {
    PeekWord();
    beforeEnd = nextKeyword_ == Keyword::End;
    if (beforeEnd || SourceEndStopsLoop()) break;
    InCaseBody = 1;
    if (Mends.VariantColonBeforeParen && IsCaseLabelColon() && NextWordUpper.view().starts_with("(") &&
        !NextWordUpper.view().starts_with("(*")) {
      WritePlainWord();
    } else {
      DispatchWord();
    }
    ScanWord();
  }
  // Mends.VariantEndIndented writes the last word at the arms' level.
  if (!Mends.VariantEndIndented) Outdent();
  // The last word of the variant part was not dispatched. It is written in
  // every case; only a trailing space, or the ";" before the record's END,
  // which Pascal does not need, is dropped.
  if (WordOut == ";" && !beforeEnd) {
    // Not the ";" before the record's END: the source ended there.
    WriteLine(WordOut);
  } else if (WordOut.empty() || WordOut == ";") {
    if (PrevWordLastChar() != ';') WriteLine(" ");
  } else {
    const size_t n = WordOut.size() - (WordOut.view().back() == ' ' ? 1 : 0);
    // After a ";" that ended its line, where the plain-word rule would
    // write it: the next pass reads it as such a word.
    if (Mends.VariantEndIndented && PrevWordLastChar() == ';') {
      WriteLine(WordInParens ? Piece(" ") : Piece(IndentText), Piece(WordOut, n));
    } else {
      const bool joins = WordContinuesPrevious() || (Mends.VariantColonBeforeParen && PrevWordLastChar() == ' ');
      WriteLine(joins ? Piece("") : Piece(" "), Piece(WordOut, n));
    }
    variantLineEnded_ = Mends.VariantEndOnce;
  }
  if (Mends.VariantEndIndented) Outdent();
  InCaseBody = 0;
}

void Formatter::ObjectRule() {
  InObjectDecl = 1;
  Indent();
  WriteLine();
  KeywordLine();
  Indent();
  BodyUntil(Keyword::End);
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
