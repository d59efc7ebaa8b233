// The statement dispatcher: hands the current word to the rule of its
// keyword, and the steps several rules share.
#include "engine/formatter.h"
#include "engine/plain_word.h"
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
    if (!MayOpenRule(static_cast<uint8_t>(CurWordUpper.front())) || (!IsCaseLabelColon() && !IsDirective()))
      return WritePlainWord();
  }
  if (nesting_ >= MaxNesting) {
    WritePlainWord();
    return;
  }
  NestingGuard guard(nesting_);
  // The Object Pascal dialects' rules first; in tp one flag passes them by.
  if (objectPascal_ && DispatchDialectWord()) return;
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
    case Keyword::Constructor:
    case Keyword::Destructor: return HeadingRule();
    case Keyword::Record: return RecordRule();
    case Keyword::Object: return ObjectRule();
    case Keyword::Private:
    case Keyword::Public: return VisibilityRule();
    case Keyword::Var:
    case Keyword::Type:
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
    case Keyword::Implementation: return UnitPartRule();
    case Keyword::Asm: return AsmRule();
    case Keyword::End:
    case Keyword::Then:
    case Keyword::Do:
    case Keyword::Of:
    case Keyword::Until: return WritePlainWord();
    case Keyword::OperatorColon:
      if (InCaseBody && !InParens) return ColonAfterOperatorRule();
      return WritePlainWord();
    case Keyword::None: break;
    // The dialects' classes, told only where DispatchDialectWord takes them.
    default: break;
  }
  // A case label's ":" and a directive are never keywords.
  if (IsCaseLabelColon()) return CaseLabelRule();
  if (IsDirective()) return DirectiveRule();
  WritePlainWord();
}

// Called right after a scan, as every turn of its loop is.
void Formatter::DispatchUntil(Keyword keyword) {
  // The scan classified the word: the same test as comparing its text.
  while (curKeyword_ != keyword && !SourceEndStopsLoop()) {
    DispatchScanned();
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
    DispatchScanned();
  }
}

void Formatter::CloseBlock() {
  Outdent();
  EndOpenLine();
  WriteIndentedWord();
}

}  // namespace quorlin
