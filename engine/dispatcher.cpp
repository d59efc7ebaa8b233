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
  if (KeepComments && nesting_ == 0 && !outermostDispatch_) return DispatchOutermostKeepingComments();
  ReportProgress();
  if (nesting_ >= MaxNesting) {
    WritePlainWord();
    return;
  }
  NestingGuard guard(nesting_);
  const Keyword k = curKeyword_;
  switch (k) {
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
    default: break;
  }
  if (InCaseBody && !InParens && CurWordUpper == ":") return CaseLabelRule();
  if (IsHeadingKeyword(k)) return HeadingRule();
  if (k == Keyword::Record) return RecordRule();
  if (k == Keyword::Object) return ObjectRule();
  if (k == Keyword::Private || k == Keyword::Public) return VisibilityRule();
  if (IsSectionKeyword(k) && !InParens) return SectionRule();
  if (IsHeadingModifier(k)) return WriteModifierWord();
  if (k == Keyword::Interface || k == Keyword::Implementation) return UnitPartRule();
  if (k == Keyword::Asm) return AsmRule();
  if (!CurWordUpper.empty() &&
      (CurWordUpper[0] == '{' || (CurWordUpper.size() >= 2 && CurWordUpper[0] == '(' && CurWordUpper[1] == '*')))
    return DirectiveRule();
  WritePlainWord();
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
  WriteLine(IndentText, WordOut);
  ForceSemicolon();
}

void Formatter::HeaderUntil(Keyword keyword) {
  WriteText(IndentText, WordOut);
  Indent();
  ScanWord();
  DispatchUntil(keyword);
  WriteLine(PrevWordLastChar() != ' ' && !WordContinuesPrevious() ? " " : "", WordOut);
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
  WriteText(IndentText, WordOut);
}

}  // namespace quorlin
