// The statement dispatcher: hands the current word to the rule of its
// keyword, and the steps several rules share.
#include "engine/formatter.h"
#include "engine/keywords.h"

namespace quorlin {

namespace {
struct NestingGuard {
  explicit NestingGuard(int& n) : n_(n) { ++n_; }
  ~NestingGuard() { --n_; }
  int& n_;
};
}  // namespace

void Formatter::DispatchWord() {
  ReportProgress();
  // Most words are no keyword, no case label's ":" and no directive (told
  // first by the first byte): the plain-word rule nests nothing, so they go
  // to it straight away.
  if (curKeyword_ == Keyword::None) {
    const char c = CurWordUpper.front();
    if ((c != ':' && c != '{' && c != '(') || (!IsCaseLabelColon() && !IsDirective())) return WritePlainWord();
  }
  if (nesting_ >= MaxNesting) {
    WritePlainWord();
    return;
  }
  NestingGuard guard(nesting_);
  // One switch on the scan's class; most words are none of these keywords.
  switch (curKeyword_) {
    case Keyword::Begin: return BeginRule();
    case Keyword::If: return IfRule();
    case Keyword::Else: return ElseRule();
    case Keyword::For: return ForRule();
    case Keyword::Repeat: return RepeatRule();
    case Keyword::While: return WhileRule();
    case Keyword::Case:
      if (!InRecordDecl) return CaseRule();
      // A CASE in parentheses opened within the record is a variant's own
      // nested variant part: its words stay on the variant's line.
      if (parenDepth_ > recordParenDepth_) return WritePlainWord();
      return VariantCaseRule();
    case Keyword::With: return WhileRule();
    case Keyword::Procedure:
    case Keyword::Function:
      if (objectPascal_ && !classPrefix_ &&
          (PrevWord.view().starts_with(":=") || PrevWordIs("TO") ||
           (!PrevWord.empty() && (PrevWord[0] == '(' || PrevWord[0] == ','))))
        return AnonymousMethodRule();
      return HeadingRule();
    case Keyword::Constructor:
    case Keyword::Destructor:
    case Keyword::Operator: return HeadingRule();
    case Keyword::Record:
      if (!objectPascal_) return RecordRule();
      if (PeekWord() == "helper" || NextWordUpper == "HELPER") return ClassRule();
      {
        // Its methods and visibility sections as a class's; the section
        // it is declared in stays open around it.
        const uint8_t kept = inClassBody_, keptSection = SectionOpen;
        inClassBody_ = 1;
        SectionOpen = 0;
        RecordRule();
        inClassBody_ = kept;
        SectionOpen = keptSection;
      }
      return;
    case Keyword::Object:
      if (!objectPascal_) return ObjectRule();
      // PROCEDURE OF OBJECT is a method's type.
      if (PrevWordIs("OF")) return WritePlainWord();
      return ClassRule();
    case Keyword::Private:
    case Keyword::Public:
      if (!objectPascal_) return VisibilityRule();
      [[fallthrough]];
    case Keyword::Protected:
    case Keyword::Published:
    case Keyword::Automated:
    case Keyword::Strict:
      if (inClassBody_) return DialectVisibilityRule();
      return WritePlainWord();
    case Keyword::Class:
    case Keyword::DispInterface: return ClassRule();
    case Keyword::Try: return TryRule();
    case Keyword::Except:
    case Keyword::Finally: return WritePlainWord();
    case Keyword::On:
      if (inExcept_ && !InParens) return OnRule();
      return WritePlainWord();
    case Keyword::Property: return PropertyRule();
    case Keyword::Initialization:
    case Keyword::Finalization: return InitializationRule();
    case Keyword::ResourceString:
    case Keyword::ThreadVar:
    case Keyword::Exports:
    case Keyword::Package:
      if (!InParens) return SectionRule();
      return WritePlainWord();
    case Keyword::Requires:
    case Keyword::Contains:
      if (packageFile_ && !InParens) return SectionRule();
      return WritePlainWord();
    case Keyword::Modifier:
      if (!modifierDue_) return WritePlainWord();
      modifierDue_ = false;
      return WriteModifierWord();
    case Keyword::AttributeOpen:
      if (PrevWordLastChar() == ';' && !InParens) return AttributeRule();
      return WritePlainWord();
    case Keyword::Type:
      // TFoo = type Integer, and a type helper.
      if (objectPascal_ && PrevWord == "= ") {
        if (PeekWord() == "helper" || NextWordUpper == "HELPER") return ClassRule();
        return WritePlainWord();
      }
      [[fallthrough]];
    case Keyword::Var:
    case Keyword::Const:
    case Keyword::Uses:
    case Keyword::Program:
    case Keyword::Unit:
    case Keyword::Library:
    case Keyword::Label:
      if (!InParens) return SectionRule();
      return WritePlainWord();
    case Keyword::Virtual:
    case Keyword::Far:
    case Keyword::Near:
    case Keyword::Assembler:
    case Keyword::Interrupt:
    case Keyword::Forward:
    case Keyword::External: return WriteModifierWord();
    case Keyword::Interface:
      // TFoo = interface: a type.
      if (objectPascal_ && PrevWord == "= ") return ClassRule();
      return UnitPartRule();
    case Keyword::Implementation: return UnitPartRule();
    case Keyword::Asm:
      if (objectPascal_) return AttAsmRule();
      return AsmRule();
    case Keyword::End:
      // A package's END closes its last section.
      if (packageFile_ && SectionOpen) {
        SectionOpen = 0;
        return CloseBlock();
      }
      [[fallthrough]];
    case Keyword::Then:
    case Keyword::Do:
    case Keyword::Of:
    case Keyword::Until: return WritePlainWord();
    case Keyword::OperatorColon:
      if (InCaseBody && !InParens) return ColonAfterOperatorRule();
      return WritePlainWord();
    case Keyword::GenericOpen: return GenericRule();
    case Keyword::None: break;
  }
  // A case label's ":" and a directive are never keywords.
  if (IsCaseLabelColon()) return CaseLabelRule();
  if (IsDirective()) return DirectiveRule();
  WritePlainWord();
}

bool Formatter::IsCaseLabelColon() const { return InCaseBody && !InParens && CurWordUpper == ":"; }

bool Formatter::IsDirective() const {
  return !CurWordUpper.empty() &&
         (CurWordUpper[0] == '{' || (CurWordUpper.size() >= 2 && CurWordUpper[0] == '(' && CurWordUpper[1] == '*'));
}

void Formatter::DispatchUntil(Keyword keyword) {
  // The scan classified the word: the same test as comparing its text.
  while (curKeyword_ != keyword && !SourceEndStopsLoop()) {
    DispatchWord();
    ScanWord();
  }
}

bool Formatter::SourceEndStopsLoop() const {
  if (!AtEndOfSource()) return false;
  // The source ended right after this word: the closing steps write it on a
  // line of its own, unless it must stay with the word before.
  return !WordContinuesPrevious();
}

// The word is the rest of a real number or of a string constant written
// together in the source: split from the word before, "1.5" or "'a''b'"
// would no longer be one token.
bool Formatter::WordContinuesPrevious() const {
  if (CurWord.empty() || PrevWord.empty()) return false;
  const bool number = WordTouchesPrevious && PrevWord.back() == '.' && CurWord[0] >= '0' && CurWord[0] <= '9';
  return number || LiteralContinues();
}

void Formatter::EndOpenLine() {
  if (PrevWordLastChar() != ';') WriteLine();
}

void Formatter::KeywordLine() {
  WriteIndentedWordLine();
  ForceSemicolon();
}

void Formatter::HeaderUntil(Keyword keyword) {
  WriteIndentedWord();
  Indent();
  ScanWord();
  DispatchUntil(keyword);
  WriteLine(PrevWordLastChar() != ' ' && !WordContinuesPrevious() ? Piece(" ") : Piece(""), WordOut);
  ForceSemicolon();
}

void Formatter::BodyUntil(Keyword keyword) {
  for (;;) {
    ScanWord();
    if (curKeyword_ == keyword || SourceEndStopsLoop()) return;
    DispatchWord();
  }
}

void Formatter::CloseBlock() {
  Outdent();
  EndOpenLine();
  WriteIndentedWord();
}

}  // namespace quorlin
