// The Object Pascal dialects' constructs, in the classic layout's style:
// classes and their kin, visibility sections, properties, exception
// blocks, generics' brackets, attributes, anonymous methods, the unit's
// initialization and AT&T assembler.
#include "engine/asm_table_scope.h"
#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

// The dialects' words and the classic keywords that mean more there; false
// for a word the classic switch lays out as it always does.
bool Formatter::DispatchDialectWord() {
  switch (curKeyword_) {
    case Keyword::Procedure:
    case Keyword::Function:
      if (classPrefix_ || !(PrevWord.view().starts_with(":=") || PrevWordIs("TO") ||
                            (!PrevWord.empty() && (PrevWord[0] == '(' || PrevWord[0] == ','))))
        return false;
      AnonymousMethodRule();
      return true;
    case Keyword::Operator: HeadingRule(); return true;
    case Keyword::Generic:
      // GENERIC before a routine's heading; before a type's name a plain word.
      PeekWord();
      if (IsHeadingKeyword(nextKeyword_) || nextKeyword_ == Keyword::Class) {
        GenericHeadingRule();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::Record:
      if (PeekWord() == "helper" || NextWordUpper == "HELPER") {
        ClassRule();
      } else {
        // Its methods and visibility sections as a class's; the section
        // it is declared in stays open around it.
        const uint8_t kept = inClassBody_, keptSection = SectionOpen;
        inClassBody_ = 1;
        SectionOpen = 0;
        RecordRule();
        inClassBody_ = kept;
        SectionOpen = keptSection;
      }
      return true;
    case Keyword::Object:
      // PROCEDURE OF OBJECT is a method's type.
      if (PrevWordIs("OF")) {
        WritePlainWord();
      } else {
        ClassRule();
      }
      return true;
    case Keyword::Private:
    case Keyword::Public:
    case Keyword::Protected:
    case Keyword::Published:
    case Keyword::Automated:
    case Keyword::Strict:
      if (inClassBody_) {
        DialectVisibilityRule();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::Class:
    case Keyword::DispInterface: ClassRule(); return true;
    case Keyword::Try: TryRule(); return true;
    case Keyword::On:
      if (inExcept_ && !InParens) {
        OnRule();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::Property: PropertyRule(); return true;
    case Keyword::Initialization:
    case Keyword::Finalization: InitializationRule(); return true;
    case Keyword::ResourceString:
    case Keyword::ThreadVar:
    case Keyword::Exports:
    case Keyword::Package:
    case Keyword::Requires:
    case Keyword::Contains:
      if (!InParens && (packageFile_ || (curKeyword_ != Keyword::Requires && curKeyword_ != Keyword::Contains))) {
        SectionRule();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::Modifier:
      if (modifierDue_) {
        modifierDue_ = false;
        WriteModifierWord();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::AttributeOpen:
      if (PrevWordLastChar() == ';' && !InParens) {
        AttributeRule();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::GenericOpen: GenericRule(); return true;
    case Keyword::Except:
    case Keyword::Finally: WritePlainWord(); return true;
    case Keyword::Interface:
      // TFoo = interface: a type.
      if (PrevWord != "= ") return false;
      ClassRule();
      return true;
    case Keyword::Type:
      // TFoo = type Integer, and a type helper.
      if (PrevWord != "= ") return false;
      if (PeekWord() == "helper" || NextWordUpper == "HELPER") {
        ClassRule();
      } else {
        WritePlainWord();
      }
      return true;
    case Keyword::Asm: AttAsmRule(); return true;
    case Keyword::End:
      // A package's END closes its last section.
      if (!packageFile_ || !SectionOpen) return false;
      SectionOpen = 0;
      CloseBlock();
      return true;
    default: return false;
  }
}

bool Formatter::PrevWordIs(std::string_view upper) const {
  if (PrevWord.size() != upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i)
    if (UpperAscii(static_cast<uint8_t>(PrevWord[i])) != static_cast<uint8_t>(upper[i])) return false;
  return true;
}

// CLASS, OBJECT, INTERFACE, DISPINTERFACE, or a helper's RECORD or TYPE:
// the type's line keeps the word and its heading (ancestors, HELPER FOR);
// the members stand one level in, END at the type's level.
void Formatter::ClassRule() {
  PeekWord();
  // CLASS PROCEDURE and its kin begin a member or a declaration; after
  // "=" CLASS begins a type, whatever its first member is.
  if (curKeyword_ == Keyword::Class && PrevWordLastChar() == ';' &&
      (IsHeadingKeyword(nextKeyword_) || nextKeyword_ == Keyword::Operator || nextKeyword_ == Keyword::Property ||
       nextKeyword_ == Keyword::Var || nextKeyword_ == Keyword::Const || nextKeyword_ == Keyword::ThreadVar))
    return ClassMethodRule();
  // A forward declaration (TFoo = class;) or a class reference (class of).
  if (NextWordUpper == ";" || nextKeyword_ == Keyword::Of) return WritePlainWord();
  WritePlainWord();
  ClassHeader();
  PeekWord();
  // A class without members: TFoo = class(TObject);
  if (NextWordUpper == ";") return;
  ClassBody();
}

void Formatter::ClassHeader() {
  for (;;) {
    PeekWord();
    const std::string_view next = NextWordUpper.view();
    if (next.starts_with("(") && !next.starts_with("(*")) {
      // The ancestors, to the ")" that closes them.
      ScanWord();
      WritePlainWord();
      while (InParens && !SourceEndStopsLoop()) {
        ScanWord();
        if (curKeyword_ == Keyword::GenericOpen) {
          GenericRule();
        } else {
          WritePlainWord();
        }
      }
    } else if (next == "HELPER" || next == "ABSTRACT" || next == "SEALED") {
      ScanWord();
      WritePlainWord();
    } else if (next == "FOR") {
      // The helped type, dotted or not.
      ScanWord();
      WritePlainWord();
      // Pieces of one constant stay together, whatever stands there.
      const auto takeWord = [this] {
        ScanWord();
        WritePlainWord();
        while (NextContinuesLiteral()) {
          ScanWord();
          WritePlainWord();
        }
      };
      takeWord();
      if (curKeyword_ == Keyword::GenericOpen) GenericRule();
      for (;;) {
        PeekWord();
        // At the source's end the word is empty: nothing follows it.
        if (!CurWordUpper.view().ends_with('.') && !NextWordUpper.view().starts_with(".")) break;
        takeWord();
        if (SourceEndStopsLoop()) return;
      }
    } else {
      return;
    }
  }
}

// The next word is the rest of the constant the current word begins or
// goes on with, as LiteralContinues tells it once scanned.
bool Formatter::NextContinuesLiteral() {
  PeekWord();
  const std::string_view cur = CurWord.view(), next = NextWordUpper.view();
  return lookAhead_.Facts.Touches && !cur.empty() && !next.empty() && ContinuesConstant(cur, next);
}

void Formatter::ClassBody() {
  const uint8_t keptBody = inClassBody_, keptSection = SectionOpen, keptCase = InCaseBody;
  inClassBody_ = 1;
  SectionOpen = 0;
  InCaseBody = 0;
  WriteLine();
  ForceSemicolon();
  Indent();
  BodyUntil(Keyword::End);
  // A section opened among the members (var, const, type) ends with them.
  if (SectionOpen) Outdent();
  CloseBlock();
  inClassBody_ = keptBody;
  SectionOpen = keptSection;
  InCaseBody = keptCase;
  AfterHeading = 0;
  ProcTypeHeading = 0;
}

// CLASS before a heading or a property: one line with it. CLASS VAR opens
// a section of its own, as VAR does.
void Formatter::ClassMethodRule() {
  CloseMemberSection();
  if (!inClassBody_) HeadingLead(false);
  const Keyword next = nextKeyword_;
  if (next == Keyword::Var || next == Keyword::Const || next == Keyword::ThreadVar) {
    WriteIndentedWord();
    ScanWord();
    WriteLine(" ", WordOut);
    ForceSemicolon();
    Indent();
    SectionOpen = 1;
    return;
  }
  WriteIndentedWord();
  if (next == Keyword::Property) {
    ScanWord();
    WriteText(" ", WordOut);
    return PropertyRest();
  }
  classPrefix_ = true;
}

// GENERIC before PROCEDURE, FUNCTION or CLASS PROCEDURE: the heading's
// lead, then one line with it.
void Formatter::GenericHeadingRule() {
  CloseMemberSection();
  if (!inClassBody_) HeadingLead(false);
  WriteIndentedWord();
  if (nextKeyword_ == Keyword::Class) {
    ScanWord();
    WriteText(" ", WordOut);
  }
  classPrefix_ = true;
}

// A section among a type's members (var, const, type, class var) ends at
// the next member that is none of its entries.
void Formatter::CloseMemberSection() {
  if (!inClassBody_ || !SectionOpen) return;
  SectionOpen = 0;
  Outdent();
}

// The visibility words among a type's members stand at the type's level.
void Formatter::DialectVisibilityRule() {
  CloseMemberSection();
  Outdent();
  EndOpenLine();
  if (curKeyword_ == Keyword::Strict) {
    WriteIndentedWord();
    ScanWord();
    WriteLine(" ", WordOut);
    ForceSemicolon();
  } else {
    KeywordLine();
  }
  Indent();
}

// TRY ... EXCEPT ... END and TRY ... FINALLY ... END, laid out as BEGIN ...
// END with the middle word at the TRY's level.
void Formatter::TryRule() {
  const uint8_t keptCase = InCaseBody, keptExcept = inExcept_;
  InCaseBody = 0;
  inExcept_ = 0;
  KeywordLine();
  Indent();
  for (;;) {
    ScanWord();
    if (curKeyword_ == Keyword::End || SourceEndStopsLoop()) break;
    if (curKeyword_ == Keyword::Except || curKeyword_ == Keyword::Finally) {
      inExcept_ = curKeyword_ == Keyword::Except;
      Outdent();
      EndOpenLine();
      KeywordLine();
      Indent();
      continue;
    }
    DispatchWord();
  }
  CloseBlock();
  InCaseBody = keptCase;
  inExcept_ = keptExcept;
}

// ON E: X DO, a handler, as a FOR: its statement one level in.
void Formatter::OnRule() { ForRule(); }

// A property on one line; DEFAULT after its ";" stays there.
void Formatter::PropertyRule() {
  if (inClassBody_ && SectionOpen) {
    CloseMemberSection();
    WriteIndentedWord();
  } else {
    WritePlainWord();
  }
  PropertyRest();
}

void Formatter::PropertyRest() {
  int brackets = 0;
  for (;;) {
    ScanWord();
    // The source's last word is written here: the caller scans on.
    if (SourceEndStopsLoop()) return WritePlainWord();
    const std::string_view upper = CurWordUpper.view();
    if (!upper.empty() && upper[0] != '\'' && upper[0] != '"')
      for (char ch : upper) brackets += ch == '[' ? 1 : ch == ']' ? -1 : 0;
    if (upper == ";" && !InParens && brackets <= 0) {
      PeekWord();
      if (NextWordUpper == "DEFAULT" || NextWordUpper == "NODEFAULT") {
        WriteText(WordOut);
        ScanWord();
        WriteText(" ", WordOut);
        continue;
      }
      return WritePlainWord();
    }
    if (upper == ";") {
      WriteText(WordOut);
    } else if (PrevWordLastChar() == ';') {
      WriteText(" ", WordOut);
    } else {
      WritePlainWord();
    }
  }
}

// An attribute ([Weak], ['{GUID}']) on a line of its own above what it qualifies.
void Formatter::AttributeRule() {
  int depth = 0;
  for (;;) {
    const std::string_view upper = CurWordUpper.view();
    if (!upper.empty() && upper[0] != '\'' && upper[0] != '"')
      for (char ch : upper) depth += ch == '[' ? 1 : ch == ']' ? -1 : 0;
    WritePlainWord();
    if (depth <= 0) break;
    ScanWord();
    if (SourceEndStopsLoop()) {
      WritePlainWord();
      break;
    }
  }
  WriteLine();
  ForceSemicolon();
}

// INITIALIZATION and FINALIZATION at column 0 after a blank line, like the
// unit's parts; their statements one level in, to the unit's END.
void Formatter::InitializationRule() {
  SectionOpen = 0;
  AfterHeading = 0;
  ProcTypeHeading = 0;
  for (;;) {
    IndentText.clear();
    EndOpenLine();
    WriteLine("\r\n", WordOut);
    ForceSemicolon();
    Indent();
    for (;;) {
      ScanWord();
      if (curKeyword_ == Keyword::End || curKeyword_ == Keyword::Finalization || SourceEndStopsLoop()) break;
      DispatchWord();
    }
    Outdent();
    if (curKeyword_ != Keyword::Finalization) break;
  }
  EndOpenLine();
  WriteIndentedWord();
}

// PROCEDURE or FUNCTION inside an expression: its heading on the line, its
// block one level in below it. After REFERENCE TO it is a type's heading.
void Formatter::AnonymousMethodRule() {
  const bool reference = PrevWordIs("TO");
  WritePlainWord();
  if (reference) return;
  for (;;) {
    PeekWord();
    if (nextKeyword_ == Keyword::Begin || SourceEndStopsLoop()) break;
    ScanWord();
    WritePlainWord();
  }
  if (nextKeyword_ != Keyword::Begin) return;
  ScanWord();
  WriteLine();
  Indent();
  KeywordLine();
  Indent();
  BodyUntil(Keyword::End);
  CloseBlock();
  Outdent();
}

// The assembler of these dialects: AT&T code ({$asmmode att}) the
// assembler dictionary does not know, and Intel code with instructions
// newer than it. The source's line ends inside the block stand, and its
// words keep the blanks the source gave them; in Intel code an
// instruction after a ";" starts a line as in the classic block.
void Formatter::AttAsmRule() {
  StartBlock();
  WriteIndentedWord();
  ForceSemicolon();
  {
    AsmTableScope scope(*this);
    Indent();
    Indent();
    for (;;) {
      ScanWord();
      if (curKeyword_ == Keyword::End || SourceEndStopsLoop()) break;
      // The blanks the scan added to an operator run are none of the source's.
      const uint8_t first = static_cast<uint8_t>(WordOut.empty() ? 0 : WordOut[0]);
      if (first && !IsIdentifierChar(first) && first != '\'' && first != '"' && !IsDirective()) {
        size_t n = 0;
        for (size_t i = 0; i < WordOut.size(); ++i)
          if (WordOut[i] != ' ') WordOut[n++] = WordOut[i];
        WordOut.Resize(n);
      }
      if (BreakBeforeWord || (!asmAtt_ && PrevWordLastChar() == ';' && FindWord(WordOut))) {
        WriteText("\r\n", IndentText, WordOut);
      } else if (WordTouchesPrevious) {
        WriteText(WordOut);
      } else {
        WriteText(" ", WordOut);
      }
    }
    Outdent();
    Outdent();
  }
  EndOpenLine();
  WriteIndentedWord();
}

// {$ASMMODE ATT} and {$ASMMODE INTEL}: which assembler the next blocks hold.
void Formatter::NoteAsmMode() {
  std::string_view d = CurWordUpper.view();
  d.remove_prefix(std::min(d.size(), size_t{d.starts_with("(*") ? 3u : 2u}));
  if (!d.starts_with("ASMMODE")) return;
  d.remove_prefix(7);
  while (!d.empty() && IsWhiteSpace(static_cast<uint8_t>(d[0]))) d.remove_prefix(1);
  if (d.starts_with("ATT")) asmAtt_ = true;
  if (d.starts_with("INTEL")) asmAtt_ = false;
  if (d.starts_with("DEFAULT")) asmAtt_ = Dialect == DialectObjFpc;
}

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
      if (PrevWordLastChar() == '>' && !WordTouchesPrevious) {
        WriteText(" ", WordOut);
      } else {
        WriteText(WordOut);
      }
      for (size_t i = 0; i < CurWordUpper.size() && CurWordUpper[i] == '>'; ++i) --depth;
    } else {
      if (PrevWordLastChar() == '<' || c == ';') {
        WriteText(WordOut);
      } else if (PrevWordLastChar() == ';') {
        WriteText(" ", WordOut);
      } else {
        WritePlainWord();
      }
      // A close inside an operator run ("Integer.>") closes as well: missed,
      // the rule would write what follows tight, "a <=" of "a < =".
      if (CurWord.view().find('>') != std::string_view::npos) depth -= GenericClosesInWord();
    }
  }
}

int Formatter::GenericClosesInWord() const {
  int closes = 0;
  for (int32_t p = CurrentWordStart(); p < ReadPos; ++p) closes += At(p) == '>' && IsGenericClose(p);
  return closes;
}

}  // namespace quorlin
