// Indentation, the line-start convention and the plain-word rule.
#include "engine/char_classes.h"
#include "engine/formatter.h"
#include "engine/keywords.h"
#include "engine/plain_word.h"
#include "engine/printer_writes.h"

namespace quorlin {

void Formatter::Indent() {
  if (IndentText.size() <= 255u - IndentSpaces) IndentText.resize(IndentText.size() + IndentSpaces, ' ');
}

void Formatter::Outdent() {
  if (IndentText.size() >= IndentSpaces) IndentText.resize(IndentText.size() - IndentSpaces);
}

// Out of line: the rules call them from everywhere, and the writes below
// keep their registers.
[[gnu::noinline]] void Formatter::WriteText(Piece a, Piece b, Piece c) { Out.Write(*this, a, b, c); }

[[gnu::noinline]] void Formatter::WriteText(const WordText& word) {
  // As WriteText(Piece(word)): the word, joined to what is written.
  if (&word == &WordOut) return Out.JoinedWord(*this);
  Out.Write(*this, word, {}, {});
}

[[gnu::noinline]] void Formatter::WriteText(const IndentString& indent) {
  if (&indent == &IndentText) return Out.Indentation(*this);
  Out.Write(*this, indent, {}, {});
}

[[gnu::noinline]] void Formatter::WriteLine(Piece a, Piece b) { Out.WriteLine(*this, a, b); }

[[gnu::noinline]] void Formatter::WriteLine() { Out.WriteLine(*this); }

// Most words end here: the word after the indentation, or joined to the
// word before, written without the pieces a rule's text may have.
[[gnu::always_inline]] inline void Formatter::WriteWordAfterIndent() { Out.IndentedWord(*this); }

// WriteText(IndentText, WordOut) and WriteLine(IndentText, WordOut), the
// rules' most common writes.
void Formatter::WriteIndentedWord() { WriteWordAfterIndent(); }

void Formatter::WriteIndentedWordLine() { Out.IndentedWordLine(*this); }

// The pieces of one constant written together in the source ('it''s',
// 'abc'#13#10'def', ^M'x') stay together; pieces apart in the source are
// separate constants and stay apart.
bool Formatter::LiteralContinues() const {
  if (!WordTouchesPrevious || WordOut.empty() || PrevWord.empty()) return false;
  return ContinuesConstant(PrevWord, WordOut);
}

namespace {
bool StartsWithRange(std::string_view w) { return w.size() >= 2 && w[0] == '.' && w[1] == '.'; }

// The word's last dot ends a "..": its dots read in pairs (a "(" before them
// takes one as "(."), so no dot or ")" after it can pair with that dot.
bool EndsWithRange(std::string_view w) {
  size_t dots = 0;
  while (dots < w.size() && w[w.size() - 1 - dots] == '.') ++dots;
  const size_t claimed = dots < w.size() && w[w.size() - 1 - dots] == '(' ? 1 : 0;
  return dots >= 2 && (dots - claimed) % 2 == 0;
}

// The word begins with a digit ("21s"), maybe after control characters
// ("^M5", "^M^J5", "#13^M5", "^\\5E5"), or ends with digits that no letter
// leads ("#135"): a dot after it would read as a decimal point.
bool EndsWithNumber(std::string_view w) {
  size_t start = 0;
  for (;;) {
    if (start + 1 < w.size() && w[start] == '^') {
      start += 2;
    } else if (start < w.size() && w[start] == '#') {
      // A character code takes every digit after it.
      ++start;
      while (start < w.size() && w[start] >= '0' && w[start] <= '9') ++start;
    } else {
      break;
    }
  }
  if (start < w.size() && w[start] >= '0' && w[start] <= '9') return true;
  size_t i = w.size();
  while (i > 0 && w[i - 1] >= '0' && w[i - 1] <= '9') --i;
  if (i == w.size()) return false;
  const char before = i > 0 ? w[i - 1] : 0;
  // The letter of a caret pair within the word (@^M5) is no identifier's.
  if (i >= 2 && w[i - 2] == '^') return true;
  return !((before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z') || before == '_');
}
}  // namespace

// A word after one that ends in a dot. "a. b" and "1.. 2" close up to "a.b"
// and "1..2"; a dot or ")" apart from a dot no ".." holds would become "..",
// ".)", and a digit apart from a single dot part of a real number.
bool Formatter::JoinsAfterDot() const {
  if (WordTouchesPrevious) return true;
  const char w = WordOut.empty() ? 0 : WordOut[0];
  if (w == '.' || w == ')') return EndsWithRange(PrevWord);
  if (w >= '0' && w <= '9') return PrevWord.size() >= 2 && PrevWord[PrevWord.size() - 2] == '.';
  return true;
}

// The spacing test shared by the plain-word rule and the assembler word
// rule; inlined in the first, which runs for most words.
[[gnu::always_inline]] inline bool Formatter::JoinsWithoutSpaceInline() const {
  const uint8_t p = PrevWordLastChar();
  if (p == '.') return JoinsAfterDot();
  if (p == ' ') return true;
  // Only a quote before or after joins pieces of one constant; for an
  // empty word the buffer's first byte is any byte, and the call tells.
  const char w = WordOut.front();
  if ((p == '\'' || p == '"' || w == '\'' || w == '"') && LiteralContinues()) return true;
  if (CurWordUpper.empty() || !IsSeparator(static_cast<uint8_t>(CurWordUpper[0])) || IsSpacedOperator(p)) return false;
  // "1 .5" must not become the real number "1.5"; "1 ..2" is the range "1..2".
  return WordTouchesPrevious || CurWordUpper[0] != '.' || StartsWithRange(CurWordUpper) || !EndsWithNumber(PrevWord);
}

bool Formatter::JoinsWithoutSpace() const { return JoinsWithoutSpaceInline(); }

[[gnu::always_inline]] inline void Formatter::WriteWordJoined() { Out.JoinedWord(*this); }

// The same after one blank.
[[gnu::always_inline]] inline void Formatter::WriteWordAfterBlank() { Out.BlankWord(*this); }

void Formatter::WritePlainWord() { PlainWordRule(); }

void Formatter::WritePlainWordWhole() {
  if (ParenBreakAdded && (PrevWord == ") \r\n" || (Mends.ParenBreakIndents && PrevWord == ")\r\n"))) {
    ParenBreakAdded = 0;
    PrevWord.assign(1, ';');
  }
  if (CurWordUpper == ";" && !InParens) return WriteStatementEnd();
  const uint8_t p = PrevWordLastChar();
  if (p == ';') return WordInParens ? WriteWordAfterBlank() : WriteWordAfterIndent();
  // Most words follow one that ends in its own blank: they join it.
  if (p == ' ' || JoinsWithoutSpaceInline()) return WriteWordJoined();
  WriteWordAfterBlank();
}

// Apart from the plain-word rule, which runs for most words: it looks ahead.
void Formatter::WriteStatementEnd() {
  if (NextMayBeHeadingModifier()) {
    PeekWord();
    if (IsHeadingModifier(nextKeyword_)) {
      // The dialects' directives are names too: they follow a heading's ";" only after a heading.
      if (nextKeyword_ != Keyword::Modifier) return WriteText(WordOut);
      if (AfterHeading) {
        modifierDue_ = true;
        return WriteText(WordOut);
      }
    }
  }
  // The scan gives ";" in every form: it goes out with the line end in one
  // write, and no word runs into a ";".
  Out.StatementEnd(*this);
}

void Formatter::WriteModifierWord() { WriteText(" ", WordOut); }

}  // namespace quorlin
