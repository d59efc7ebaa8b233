// Indentation, the line-start convention and the plain-word rule.
#include "engine/char_classes.h"
#include "engine/formatter.h"
#include "engine/keywords.h"

namespace quorlin {

namespace {
bool StartsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }
}  // namespace

void Formatter::Indent() {
  if (IndentText.size() <= 255u - IndentSpaces) IndentText.resize(IndentText.size() + IndentSpaces, ' ');
}

void Formatter::Outdent() {
  if (IndentText.size() >= IndentSpaces) IndentText.resize(IndentText.size() - IndentSpaces);
}

void Formatter::Emit(std::string_view s) {
  if (s.empty()) return;
  // Two words never touch: a rule's keyword written at indentation 0 after
  // a line a plain word left open would otherwise run into it.
  if (IsIdentifierChar(lastWritten_) && IsIdentifierChar(static_cast<uint8_t>(s[0]))) OutputFile->WriteChar(' ');
  OutputFile->WriteText(s);
  lastWritten_ = static_cast<uint8_t>(s.back());
}

void Formatter::WriteText(std::string_view a, std::string_view b, std::string_view c) {
  Emit(a);
  Emit(b);
  Emit(c);
}

void Formatter::WriteLine(std::string_view a, std::string_view b) {
  Emit(a);
  Emit(b);
  OutputFile->WriteChar(13);
  OutputFile->WriteChar(10);
  lastWritten_ = 10;
}

// The spacing test shared by the plain-word rule and the assembler word rule.
bool Formatter::JoinsWithoutSpace() const {
  const uint8_t p = PrevWordLastChar();
  if (p == '.' || p == ' ') return true;
  // Halves of a literal with a doubled quote, and a literal glued to its
  // control characters ('a'#13'b', ^M'x').
  if ((p == '\'' || p == '"') && StartsWith(WordOut, static_cast<char>(p))) return true;
  if (p == '\'' && (StartsWith(WordOut, '#') || StartsWith(WordOut, '^'))) return true;
  if ((StartsWith(PrevWord, '#') || StartsWith(PrevWord, '^')) && StartsWith(WordOut, '\'')) return true;
  return !CurWordUpper.empty() && IsSeparator(static_cast<uint8_t>(CurWordUpper[0])) && !IsSpacedOperator(p);
}

void Formatter::WritePlainWord() {
  if (ParenBreakAdded && PrevWord == ") \r\n") {
    ParenBreakAdded = 0;
    PrevWord.assign(1, ';');
  }
  if (CurWordUpper == ";" && !InParens) {
    PeekWord();
    if (IsHeadingModifier(ClassifyKeyword(NextWordUpper))) {
      WriteText(WordOut);
    } else {
      WriteLine(WordOut);
    }
    return;
  }
  if (PrevWordLastChar() == ';') {
    WriteText(WordInParens ? std::string_view(" ") : std::string_view(IndentText), WordOut);
    return;
  }
  if (JoinsWithoutSpace()) {
    WriteText(WordOut);
  } else {
    WriteText(" ", WordOut);
  }
}

void Formatter::WriteModifierWord() { WriteText(" ", WordOut); }

}  // namespace quorlin
