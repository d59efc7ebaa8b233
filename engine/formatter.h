// The formatting engine as one object: settings, word tables, files, the
// whole source, the scanner's words and the layout state of one run.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/buffered_file.h"
#include "engine/format_choices.h"
#include "engine/keywords.h"
#include "engine/printer.h"
#include "engine/progress_quiet.h"
#include "engine/scanner_lookahead.h"
#include "engine/source_store.h"
#include "engine/word_table.h"
#include "engine/word_text.h"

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
  // Loads the named dictionary file into the current word table; false
  // when it cannot be opened or a line is too long (DictionaryLongLine).
  virtual bool LoadDictionary(const std::string& name);
  // Loads AsmDictionaryName into the assembler table, through LoadDictionary.
  virtual bool LoadAsmDictionary();
  // Loads ObjPasDictionaryName, through LoadDictionary, and merges the
  // Pascal table into it: the table of the Object Pascal dialects.
  bool LoadObjPasDictionary();
  virtual ~Formatter();

  // The whole run on the named files: dictionaries, input, output, format.
  void Run();

  // The run in parts, for callers that hold the text themselves (tests, a
  // runner of many files, the standard streams). The settings are the
  // fields below, as for Run; errors and progress go through the virtual
  // operations as in a run, on the thread that formats. A runner of many
  // files loads the tables once and gives every file an engine of its own,
  // on any thread:
  //
  //   loader.DictionaryName = ...;  if (loader.LoadWordTables()) stop;
  //   const WordTables tables = loader.ShareWordTables();
  //   per file:  engine.UseWordTables(tables);  (settings)
  //              std::string out;  engine.FormatText(bytes, out);
  //              then InPlaceFile (engine/in_place_file.h) to write it back.
  //
  // Steps 1 and 2 of a run: both dictionaries into this engine's tables,
  // and the Object Pascal one unless the dialect is tp. Returns 0, or the
  // error code reported (1, 2 or 5).
  uint8_t LoadWordTables();
  // The loaded tables, to share with other engines; this one goes on using
  // them too. Taken before formatting, while the Pascal table is current.
  WordTables ShareWordTables() const;
  // Uses tables loaded by another engine instead of loading any: this
  // engine's own LoadDictionary then refuses (returns false).
  void UseWordTables(const WordTables& tables);
  // The memory entry: formats the source bytes and appends the output to
  // `output`, with this engine's tables and settings. Progress and errors
  // are reported as in Run (error 101 for a source over 512 KB, which
  // leaves `output` as it was). Returns the error code, 0 when none. Once
  // per engine, like Run.
  uint8_t FormatText(std::string_view source, std::string& output);
  // The same for a source read into the store already (ReadIntoStore): it
  // is not copied again.
  uint8_t FormatStoredText(std::string& output);
  // Reads an open input whole into the store, straight from the file (the
  // input's stream limit one byte past the store's, so that a larger one is
  // told): 0, or the error reported (101 for a source over 512 KB).
  uint8_t ReadIntoStore(BufferedFile& input);
  // The stored source as text.
  std::string_view StoredText() const {
    return {reinterpret_cast<const char*>(Data()), static_cast<size_t>(Length)};
  }
  // Formats the loaded source into OutputFile until its end or an error:
  // the one scan-and-dispatch loop of every entry.
  void FormatSource();
  // The dialect resolved, its table and case rule in place; FormatSource's first step.
  void StartDialect();

  // Settings of the run.
  std::string InputName{DefaultInputName};
  std::string OutputName{DefaultOutputName};
  std::string DictionaryName{DefaultDictionaryName};
  std::string AsmDictionaryName{DefaultAsmDictionaryName};
  std::string ObjPasDictionaryName{DefaultObjPasDictionaryName};
  uint8_t KeywordCase = FormatChoices{}.KeywordCase;
  uint8_t IdentifierCase = FormatChoices{}.IdentifierCase;
  uint8_t IndentSpaces = FormatChoices{}.IndentSpaces;
  uint8_t ProcedureDivider = FormatChoices{}.ProcedureDivider;
  // 1: ordinary comments are written where a reader expects them; 0: they
  // are dropped and every output byte is as it always was.
  uint8_t KeepComments = FormatChoices{}.KeepComments;
  // A DialectCode; auto is resolved against the source and InputName when
  // formatting begins.
  uint8_t Dialect = FormatChoices{}.Dialect;
  // The line ends written; CR LF, the classic program's, unless asked.
  LineEndStyle LineEnds = LineEndStyle::CrLf;
  // The repository forms' changes to the layout; none in the classic form.
  LayoutMends Mends;
  // 0 while the run may go on; otherwise the code of the last error reported.
  uint8_t Aborted = 0;
  // False when the descendant's ShowProgress does nothing: the engine then
  // makes no progress calls at all.
  bool ProgressWanted = true;
  // Positions the descendant's display has nothing new to show for, passed
  // over without a call; null: every new position is reported.
  ProgressQuiet* QuietProgress = nullptr;

  // The table LookUpWord searches: the Pascal one, or the assembler one while an AsmTableScope holds it.
  WordTable* KeywordTable = nullptr;
  // The assembler table.
  WordTable* AsmKeywordTable = nullptr;
  // The Object Pascal dialects' table (the Pascal one merged in); null until loaded.
  WordTable* ObjPasKeywordTable = nullptr;
  // Entries in KeywordTable.
  int16_t KeywordCount = 0;
  int16_t ObjPasKeywordCount = 0;
  // Entries in AsmKeywordTable.
  int16_t AsmKeywordCount = 0;
  // The line of a dictionary that is longer than an entry can be: its load
  // failed there. 0 when the last load found none.
  int32_t DictionaryLongLine = 0;

  // The input file, set only while a run reads it.
  BufferedFile* InputFile = nullptr;
  // The one way out: every output byte goes through it.
  Printer Out;
  // Where every output text goes; set only while a run writes.
  BufferedFile*& OutputFile = Out.File;
  // Where each word went, for a caller that asks before FormatSource
  // (ranges, cursors); null: nothing is recorded, at no cost.
  std::vector<WordPlace>* WordPlaces = nullptr;

  // The current indentation, spaces only: its length is the column where a rule starts a line.
  IndentString IndentText;
  // The current word as it will be written: CurWord respelled by the case rules.
  WordText WordOut;
  // The raw word before the current one; a ";" at its end makes the current word start a line.
  WordText PrevWord;
  // The current raw word with the blanks the scanner appended; ForceSemicolon makes it ";".
  WordText CurWord;
  // CurWord in upper case, the form every keyword test compares.
  WordText CurWordUpper;
  // The upper-case form of the word the last PeekWord found.
  WordText NextWordUpper;

  // The eleven flags of the scanner and the layout rules: each 0 or 1, never a count, so an inner
  // construct of the same kind clears the outer one's.

  // A declaration section's keyword opened an indentation level that is still open.
  uint8_t SectionOpen = 0;
  // A "(" was scanned and no ")" since; the first ")" clears it, nested or not.
  uint8_t InParens = 0;
  // The current word was scanned while InParens was set: a ";" before it did not end the line.
  uint8_t WordInParens = 0;
  // A procedure heading was the last declaration: no blank line before the section, BEGIN or ASM after it.
  uint8_t AfterHeading = 0;
  // The last heading keyword followed "= ": a procedural type, kept on its declaration's line.
  uint8_t ProcTypeHeading = 0;
  // Inside an object type: headings get no blank line or divider; a ")" not before ":" or ";" ends the line.
  uint8_t InObjectDecl = 0;
  // Inside a case body or variant part: a ":" outside parentheses ends a case label.
  uint8_t InCaseBody = 0;
  // Inside a record type: a CASE there begins its variant part.
  uint8_t InRecordDecl = 0;
  // Between INTERFACE and IMPLEMENTATION: headings are declarations, without a divider.
  uint8_t InInterfacePart = 0;
  // The scanner ended the line inside the last ")" word: the next plain word starts a line.
  uint8_t ParenBreakAdded = 0;
  // The next heading is the interface part's first: one blank line before it.
  uint8_t FirstInterfaceHeading = 0;

  // Index of the next source byte to scan; 0 is the first.
  int32_t ReadPos = 0;

  // A line end or an ordinary comment came before the current word: an assembler instruction may start.
  bool BreakBeforeWord = false;
  // Nothing (no blank, no comment) stood between the previous word and this one.
  bool WordTouchesPrevious = false;

  // Dictionary (word table) operations.
  bool LookUpWord(std::string& word) const;
  int FindWord(std::string_view word) const;  // entry number, 0 when missing
  int FindUpperWord(std::string_view upper) const;  // the same for an upper-cased word

  // Scanner.
  void ScanWord();
  // Where the current word begins in the source; it ends at ReadPos.
  int32_t CurrentWordStart() const;
  // Past the ordinary comment at pos: false, pos unchanged, when none begins there.
  bool SkipComment(int32_t& pos) const;
  // Comments nest (objfpc): the end of the one at pos, and whether it closes.
  bool NestsComments() const { return nestComments_; }
  int32_t NestedCommentEnd(int32_t pos, bool* closed = nullptr) const;
  const WordText& PeekWord();
  // False when the next word cannot be a heading modifier, told from its
  // first bytes: no look-ahead is made then; progress is reported as for one.
  bool NextMayBeHeadingModifier();
  uint8_t PeekChar();
  // ShowProgress(1), unless the position is the one reported last, no
  // report is wanted, or the display has nothing new to show for it.
  void ReportProgress() {
    if (!ProgressWanted || ReadPos == reportedPos_) return;
    reportedPos_ = ReadPos;
    if (QuietProgress && QuietProgress->Quiet(ReadPos, Length)) return;
    ShowProgress(1);
  }
  uint8_t PrevWordLastChar() const {
    return PrevWord.empty() ? 0 : static_cast<uint8_t>(PrevWord.back());
  }
  bool AtEndOfSource() const { return ReadPos >= Length; }

  // Word case.
  void ApplyWordCase(std::string& word);

  // Indentation and output.
  void Indent();
  void Outdent();
  void ForceSemicolon() { CurWord.assign(1, ';'); }
  void WritePlainWord();
  void WriteModifierWord();
  // The rules' writes: pieces the printer takes (engine/printer.h). Words
  // never run together across a rule's line start.
  void WriteText(Piece a, Piece b = {}, Piece c = {});
  // The same for the word or the indentation alone, the most common.
  void WriteText(const WordText& word);
  void WriteText(const IndentString& indent);
  void WriteLine(Piece a, Piece b = {});
  void WriteLine();
  // WriteText(IndentText, WordOut) and WriteLine(IndentText, WordOut).
  void WriteIndentedWord();
  void WriteIndentedWordLine();

  // Statement dispatcher and layout rules.
  void DispatchWord();
  // DispatchWord right after a scan, which reported the progress: a word
  // of no keyword whose first byte begins no case label's ":" and no
  // directive goes to the plain-word rule, its quick part inline
  // (engine/plain_word.h).
  void DispatchScanned();
  // The first bytes of a case label's ":" and of a directive: one load
  // where three compares would run for every word.
  static bool MayOpenRule(uint8_t first) { return RuleOpeners[first]; }
  static constexpr std::array<bool, 256> RuleOpeners = [] {
    std::array<bool, 256> t{};
    t[':'] = t['{'] = t['('] = true;
    return t;
  }();
  void DispatchUntil(Keyword keyword);
  bool IsCaseLabelColon() const { return InCaseBody && !InParens && CurWordUpper == ":"; }
  bool IsDirective() const {
    return !CurWordUpper.empty() &&
           (CurWordUpper[0] == '{' || (CurWordUpper.size() >= 2 && CurWordUpper[0] == '(' && CurWordUpper[1] == '*'));
  }
  // The loops of the rules stop at the end of the source.
  bool SourceEndStopsLoop() const;
  bool WordContinuesPrevious() const;
  void EndOpenLine();
  void KeywordLine();
  void HeaderUntil(Keyword keyword);
  void BodyUntil(Keyword keyword);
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
  void ColonAfterOperatorRule();
  void SectionRule();
  void HeadingRule();
  void HeadingLead(bool procType);
  void DividerLine();
  void RecordRule();
  void VariantCaseRule();
  void ObjectRule();
  void VisibilityRule();
  void UnitPartRule();
  void AsmRule();
  void AsmWordRule();
  void DirectiveRule();
  void DirectiveOnItsLine();
  void GenericRule();
  int GenericClosesInWord() const;
  // The Object Pascal dialects' rules (engine/object_rules.cpp).
  void ClassRule();
  void ClassHeader();
  void ClassMethodRule();
  void ClassBody();
  void DialectVisibilityRule();
  void GenericHeadingRule();
  void CloseMemberSection();
  bool NextContinuesLiteral();
  void TryRule();
  void OnRule();
  void PropertyRule();
  void PropertyRest();
  void AttributeRule();
  void InitializationRule();
  void AnonymousMethodRule();
  void AttAsmRule();
  void NoteAsmMode();
  bool PrevWordIs(std::string_view upper) const;
  bool DispatchDialectWord();
  int32_t HeadingAfterDirectives();
  int32_t WalkDirectives(int32_t& stop) const;
  bool DirectiveBeganLine() const;

 private:
  template <class Test>
  int32_t SpanWhile(int32_t pos, Test test) const;
  int32_t FindByte(int32_t pos, uint8_t c) const;
  void AppendSource(WordText& to, int32_t from, int32_t end) const;
  // The word the last PeekWord scanned, kept for the scan that takes it.
  struct LookAhead {
    WordText Raw, Out, Upper;
    ScanFacts Facts;
  };
  template <bool ObjectPascal>
  void ScanInto(WordText& raw, WordText& out, WordText& upper, ScanFacts& facts, std::string_view before);
  void ScanDialectInto(WordText& raw, WordText& out, WordText& upper, ScanFacts& facts, std::string_view before);
  int32_t SkipWhiteSpace(int32_t pos, bool& lineEnd) const;
  template <bool ObjectPascal>
  void ScanOperatorRun(WordText& word, ScanFacts& facts);
  template <bool ObjectPascal>
  int32_t ScanRareWord(WordText& raw, uint8_t c);
  // Where the run ends.
  int32_t ScanIdentifierRun(WordText& word, int8_t& carets, std::string_view before, int32_t start, uint8_t first);
  // What a scan from here would depend on; the carets before the word
  // only when `carets` says the word depends on them.
  ScanDependencies DependenciesNow(bool carets, std::string_view before) const;
  // The look-ahead describes the scan from here, with everything it depends on unchanged.
  bool LookAheadFits(std::string_view before) const;
  // `taken`: the looked-ahead word becomes the current one.
  void ReplayFlags(const ScanFacts& f, bool taken);
  uint8_t NextWordFirstChar() const;
  void ReportProgressPast(int32_t pos);
  bool JoinsWithoutSpace() const;
  bool JoinsWithoutSpaceInline() const;
  bool JoinsAfterDot() const;
  bool LiteralContinues() const;
  // Whether `word`, written against `before`, goes on with its constant.
  static bool ContinuesConstant(std::string_view before, std::string_view word) {
    const char p = before.back(), w = word[0];
    if (w == '\'' || w == '"')
      return p == '\'' || p == '"' || IsIdentifierChar(static_cast<uint8_t>(p)) || before[0] == '#' ||
             before[0] == '^';
    return (p == '\'' || p == '"') && (w == '#' || w == '^');
  }
  // A ";" outside parentheses: it ends the line, unless a heading modifier follows.
  [[gnu::noinline]] void WriteStatementEnd();
  // The plain-word rule: its quick part, and the whole rule for the rest.
  void PlainWordRule();
  [[gnu::noinline]] void WritePlainWordWhole();
  void WriteWordAfterIndent();
  void WriteWordJoined();
  void WriteWordAfterBlank();
  // out := the raw word of n bytes respelled by the case rules; text holds
  // its bytes, readable sixteen at a time and to the next multiple of
  // eight; upper is its upper-cased form (a word's buffer), first and last
  // the groups its conversion gave (ConvertEights); name whether it begins
  // with a name's character. kind as the table lookup gives it.
  void RespellInto(WordText& out, const char* text, const char* upper, size_t n, uint64_t first, uint64_t last,
                   bool name, int8_t& kind);
  bool LoadInput();
  // The output's lines end in LF alone.
  bool WritesLf() const;
  void RunInPlace(const ParentDirectory& dir);
  void RunAfterReading(const ParentDirectory& dir);

  // The tables this engine loads or shares; null while another engine's are used.
  std::shared_ptr<WordTable> ownedTable_;
  std::shared_ptr<WordTable> ownedAsmTable_;
  std::shared_ptr<WordTable> ownedObjPasTable_;
  WordTables sharedTables_;
  // DispatchWord calls active now, held to MaxNesting.
  int nesting_ = 0;
  // Parentheses open at the current word, counted (InParens forgets the outer ones).
  int32_t parenDepth_ = 0;
  // parenDepth_ where the innermost open record began: a CASE deeper is a variant's nested part.
  int32_t recordParenDepth_ = 0;
  // The variant part wrote its last word with its line end: the record's
  // END needs none before it (Mends.VariantEndOnce).
  uint8_t variantLineEnded_ = 0;
  // The source position of the heading whose lead a directive before it
  // wrote (Mends.DirectiveLines); -1: none.
  int32_t headingLeadFor_ = -1;
  // The last walk over a run of directives (HeadingAfterDirectives): from
  // where it began to where it stopped, and what it found. A directive of
  // the same run ends at a point the walk passed with the same state, so
  // the answer is the same; a run of n directives is walked once, not n
  // times. chainFrom_ < 0: none.
  int32_t chainFrom_ = -1, chainStop_ = -1, chainHeading_ = -1;
  // The position ShowProgress was last called at; -1 before the first.
  int32_t reportedPos_ = -1;
  ScanFacts scanFacts_;
  LookAhead lookAhead_;
  // The source is read in objfpc or delphi (Dialect resolved).
  bool objectPascal_ = false;
  // Inside a class, interface, object or record of these dialects: headings
  // get no lead, visibility words stand at the type's level.
  uint8_t inClassBody_ = 0;
  // Inside an EXCEPT part: ON begins a handler.
  uint8_t inExcept_ = 0;
  // The next heading keyword follows a CLASS written before it.
  bool classPrefix_ = false;
  // The ";" before the current word stayed on its heading's line for the
  // directive after it.
  bool modifierDue_ = false;
  // Comments nest, as in Free Pascal's objfpc mode: { { } } is one.
  bool nestComments_ = false;
  // ASM blocks hold AT&T code ({$asmmode att}, objfpc's default): their
  // source line ends stand.
  bool asmAtt_ = false;
  // The source is a package: REQUIRES and CONTAINS open sections.
  bool packageFile_ = false;
  // The source positions of the ">" that close a generic's parameters,
  // ascending: found when its "<" is scanned (GenericAhead).
  std::vector<int32_t> genericCloses_;
  bool GenericAhead(int32_t pos);
  bool IsGenericClose(int32_t pos) const;
  bool SpacedAfterGeneric(int32_t pos) const;
  // The keywords CurWordUpper and NextWordUpper are, classified by their scan.
  Keyword curKeyword_ = Keyword::None;
  Keyword nextKeyword_ = Keyword::None;
};

}  // namespace quorlin
