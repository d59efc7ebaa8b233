// The formatting engine as one object: settings, word tables, files, the
// whole source, the scanner's words and the layout state of one run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/buffered_file.h"
#include "engine/source_store.h"
#include "engine/word_table.h"

namespace quorlin {

class Formatter : public SourceStore {
 public:
  // Active DispatchWord calls beyond which words are laid out plainly, so a
  // pathological nesting cannot exhaust the stack.
  static constexpr int MaxNesting = 1000;
  static constexpr uint16_t RunBufferSize = BufferedFile::MaxBufferSize / 2;

  Formatter();
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  // Virtual operations in slot order.
  void ReportError(uint8_t code) override;
  virtual void ShowProgress(uint8_t kind);
  virtual bool LoadDictionary();
  virtual bool LoadAsmDictionary();
  virtual ~Formatter();

  void Run();

  // Settings of the run.
  std::string InputName = "INPUT.PAS";
  std::string OutputName = "OUTPUT.PAS";
  std::string DictionaryName = "TPASCAL7.WRD";
  std::string AsmDictionaryName = "BASM.WRD";
  uint8_t KeywordCase = 0;
  uint8_t IdentifierCase = 0;
  uint8_t IndentSpaces = 2;
  uint8_t ProcedureDivider = 1;
  // 1: ordinary comments are written where a reader expects them; 0: they
  // are dropped and every output byte is as it always was.
  uint8_t KeepComments = 0;
  uint8_t Aborted = 0;

  // Word tables: the current one (searched by LookUpWord) and the assembler one.
  WordTable* KeywordTable = nullptr;
  WordTable* AsmKeywordTable = nullptr;
  int16_t KeywordCount = 0;
  int16_t AsmKeywordCount = 0;

  BufferedFile* InputFile = nullptr;
  BufferedFile* OutputFile = nullptr;

  std::string IndentText;
  std::string WordOut;
  std::string PrevWord;
  std::string CurWord;
  std::string CurWordUpper;
  std::string NextWordUpper;

  // The eleven flags, in declaration order.
  uint8_t SectionOpen = 0;
  uint8_t InParens = 0;
  uint8_t WordInParens = 0;
  uint8_t AfterHeading = 0;
  uint8_t ProcTypeHeading = 0;
  uint8_t InObjectDecl = 0;
  uint8_t InCaseBody = 0;
  uint8_t InRecordDecl = 0;
  uint8_t InInterfacePart = 0;
  uint8_t ParenBreakAdded = 0;
  uint8_t FirstInterfaceHeading = 0;

  int32_t ReadPos = 0;

  // A line end or an ordinary comment was passed before the current word:
  // the built-in assembler ends an instruction at either.
  bool BreakBeforeWord = false;
  // Nothing (no blank, no comment) stood between the previous word and this one.
  bool WordTouchesPrevious = false;

  // Dictionary (word table) operations.
  bool LookUpWord(std::string& word) const;
  int FindWord(std::string_view word) const;  // entry number, 0 when missing
  int FindUpperWord(std::string_view upper) const;  // the same for an upper-cased word

  // Scanner.
  void ScanWord();
  const std::string& PeekWord();
  uint8_t PeekChar();
  uint8_t PrevWordLastChar() const {
    return PrevWord.empty() ? 0 : static_cast<uint8_t>(PrevWord.back());
  }
  bool AtEndOfSource() const { return ReadPos >= Length; }

  // Word case.
  void ApplyWordCase(std::string& word);
  // The same for a word whose upper-cased form is at hand.
  void ApplyWordCase(std::string& word, std::string_view upper);

  // Indentation and output.
  void Indent();
  void Outdent();
  void ForceSemicolon() { CurWord.assign(1, ';'); }
  void WritePlainWord();
  void WriteModifierWord();
  // Every output text goes through these; they keep words from running
  // together across a rule's line start.
  void WriteText(std::string_view a, std::string_view b = {}, std::string_view c = {});
  void WriteLine(std::string_view a = {}, std::string_view b = {});

  // Statement dispatcher and layout rules.
  void DispatchWord();
  void DispatchUntil(std::string_view keyword);
  // The loops of the rules stop at the end of the source.
  bool SourceEndStopsLoop() const;
  bool WordContinuesPrevious() const;
  void EndOpenLine();
  void KeywordLine();
  void HeaderUntil(std::string_view keyword);
  void BodyUntil(std::string_view keyword);
  void CloseBlock();

  void StartBlock();
  void BeginRule();
  void IfRule();
  void ElseRule();
  void ForRule();
  void WhileRule();
  void RepeatRule();
  void CaseRule();
  void CaseLabelRule();
  void SectionRule();
  void HeadingRule();
  void DividerLine();
  void RecordRule();
  void VariantCaseRule();
  void ObjectRule();
  void VisibilityRule();
  void UnitPartRule();
  void AsmRule();
  void AsmWordRule();
  void DirectiveRule();

 private:
  template <class Test>
  int32_t SpanWhile(int32_t pos, Test test) const;
  int32_t FindByte(int32_t pos, uint8_t c) const;
  void AppendSource(std::string& to, int32_t from, int32_t end) const;
  void ScanOperatorRun();
  void ScanIdentifierRun();
  bool SkipComment(int32_t& pos) const;
  uint8_t NextWordFirstChar() const;
  bool JoinsWithoutSpace() const;
  bool LiteralContinues() const;
  void Emit(std::string_view s);
  bool LoadRunInput();

  // Kept comments (comments.cpp). The scanner notes the source spans that
  // held comments before a word; they are written where that word is.
  struct CommentSpan {
    int32_t From, To;
  };
  void NoteComments(int32_t from, int32_t to);
  void RestoreCommentSpans(size_t count);
  void DispatchOutermostKeepingComments();
  void WriteTextKeepingComments(std::string_view a, std::string_view b, std::string_view c);
  void WriteLineKeepingComments(std::string_view a, std::string_view b);
  void WriteTextWhileCommentsWait(std::string_view a, std::string_view b, std::string_view c);
  void WriteLineWhileCommentsWait(std::string_view a, std::string_view b);
  void EmitWhileCommentsWait(std::string_view s);
  void PlaceWord(std::string_view word);
  void WriteTrailingComments();
  void WriteComment(int32_t from, int32_t to);
  void FinishKeptComments();
  bool IsDividerInSource(int32_t from, int32_t to) const;
  int32_t SkipBlanks(int32_t pos) const;
  void UpdateCommentsWait();
  void ReleaseBlanks();
  void DropHeldBlanks();
  void PutRaw(std::string_view s);
  void PutBlanks(std::string_view s, bool lineEnd);
  void PutText(std::string_view s);
  void PutLineEnd();
  // Comments after the word on its source line go before the next line end.
  void WordPlaced() {
    trailingFrom_ = ReadPos;
    dividerWritten_ = false;
  }
  // Text was written since the last line end. The rules' blanks are always
  // followed by a word or a line end, so the last byte tells (a NUL byte
  // is text).
  bool LineHasText() const { return lastWritten_ != 10; }

  std::vector<CommentSpan> commentSpans_;
  int32_t commentsWrittenTo_ = 0;   // comments before this index have been written
  int32_t trailingFrom_ = -1;       // the end of the last word placed, while its comments may wait
  std::string heldBlanks_;          // the rules' spacing, held while a comment waits
  bool heldLineEnd_ = false;        // the held spacing holds a line end
  bool commentsWait_ = false;       // spans, held blanks, a line that must end...: the slow path
  bool lineMustEnd_ = false;        // after a "//" or an own-line comment nothing may join the line
  bool afterComment_ = false;       // the last text written was a comment
  bool dividerWritten_ = false;     // a divider line waits for its heading
  bool outputTaken_ = false;        // an unterminated comment runs to the end: nothing may follow it
  bool outermostDispatch_ = false;  // the run's loop is dispatching a word

  // Lookups repeat the same few hundred words: a direct-mapped memo of
  // (table, upper-cased word) -> entry number. The tables do not change
  // during a run, so a hit gives exactly what the search gives.
  struct LookupMemo {
    const WordTable* table;
    int16_t count;
    int16_t entry;
    uint8_t length;
    char key[WordTable::MaxWordLength];
  };
  static constexpr int MemoSlots = 1024;
  std::unique_ptr<LookupMemo[]> memo_;
  int SearchWord(std::string_view word) const;

  std::unique_ptr<WordTable> ownedTable_;
  std::unique_ptr<WordTable> ownedAsmTable_;
  int nesting_ = 0;
  int variantDepth_ = 0;
  bool variantNested_ = false;
  uint8_t lastWritten_ = 10;  // as after a line end: nothing is on the first line yet
  bool peeking_ = false;
  // PeekWord's saved words, kept as members so the hot path does not allocate.
  std::string savedCurWord_, savedPrevWord_, savedWordOut_, savedCurWordUpper_;
  std::string peekResult_;
};

}  // namespace quorlin
