// Construction of the engine and the run sequence of one formatting run.
#include "engine/formatter.h"

#include <cstring>
#include <string>

#include "engine/in_place_file.h"

namespace quorlin {

Formatter::Formatter()
    : memo_(new LookupMemo[MemoSlots]()), ownedTable_(new WordTable), ownedAsmTable_(new WordTable) {
  KeywordTable = ownedTable_.get();
  AsmKeywordTable = ownedAsmTable_.get();
  IndentText.reserve(255);
  for (std::string* s : {&WordOut, &PrevWord, &CurWord, &CurWordUpper, &NextWordUpper, &savedCurWord_,
                         &savedPrevWord_, &savedWordOut_, &savedCurWordUpper_, &peekResult_})
    s->reserve(256);
}

Formatter::~Formatter() {
  for (auto& block : Blocks) block.reset();
}

void Formatter::ReportError(uint8_t code) { Aborted = code; }

void Formatter::ShowProgress(uint8_t) {}

uint8_t Formatter::LoadWordTables() {
  if (!LoadDictionary()) {
    ReportError(ErrorPascalDictionary);
    return ErrorPascalDictionary;
  }
  if (!LoadAsmDictionary()) {
    ReportError(ErrorAsmDictionary);
    return ErrorAsmDictionary;
  }
  return 0;
}

WordTables Formatter::ShareWordTables() const {
  if (sharedTables_.Pascal) return sharedTables_;
  return {ownedTable_, ownedAsmTable_, KeywordCount, AsmKeywordCount};
}

void Formatter::UseWordTables(const WordTables& tables) {
  sharedTables_ = tables;
  // Only LoadDictionary writes a table, and it refuses while these are used.
  KeywordTable = const_cast<WordTable*>(tables.Pascal.get());
  AsmKeywordTable = const_cast<WordTable*>(tables.Assembler.get());
  KeywordCount = tables.PascalCount;
  AsmKeywordCount = tables.AssemblerCount;
  ownedTable_.reset();
  ownedAsmTable_.reset();
  // A remembered lookup may name a table at the same address as these.
  for (int i = 0; i < MemoSlots; ++i) memo_[i].table = nullptr;
}

bool Formatter::LoadInput() {
  // Every byte goes into the store unchanged, a buffer's worth at a time.
  const uint8_t* p = nullptr;
  while (!InputFile->AtEof() && !Aborted) {
    const size_t n = InputFile->TakeBytes(p);
    if (n == 0 || !AppendBytes(p, n)) break;
  }
  return !Aborted;
}

void Formatter::FormatSource() {
  while (!AtEndOfSource() && !Aborted) {
    ScanWord();
    DispatchWord();
  }
}

uint8_t Formatter::FormatText(std::string_view source, std::string& output) {
  if (AppendBytes(reinterpret_cast<const uint8_t*>(source.data()), source.size())) {
    StringOutput out(output, RunBufferSize);
    OutputFile = &out;
    FormatSource();
    out.Close();
    OutputFile = nullptr;
  }
  return Aborted;
}

void Formatter::Run() {
  if (LoadWordTables()) return;
  BufferedFile input;
  input.SetBufferSize(RunBufferSize);
  // One byte more than the store holds, so that the store reports the excess.
  input.SetStreamLimit(int64_t{MaxBlocks} * BlockSize + 1);
  InputFile = &input;
  struct Detach {
    Formatter* f;
    ~Detach() { f->InputFile = f->OutputFile = nullptr; }
  } detach{this};
  if (!input.Open(InputName, ReadMode)) {
    ReportError(ErrorInputFile);
    input.Close();
    return;
  }

  if (NamesOpenedFile(OutputName, input.Identity)) {
    if (input.Identity.Regular) {
      RunInPlace();
    } else {
      RunAfterReading();
    }
    return;
  }

  BufferedFile output;
  output.SetBufferSize(RunBufferSize);
  OutputFile = &output;
  // The output is emptied only once the input was read whole.
  if (!output.OpenKeepingContents(OutputName)) {
    ReportError(ErrorOutputFile);
    output.Close();
    input.Close();
    return;
  }
  if (LoadInput()) output.EmptyFile();
  FormatSource();
  output.Close();
  input.Close();
}

// The output is the input file itself: it is read first, formatted in
// memory and replaced only after a clean run.
void Formatter::RunInPlace() {
  if (!LoadInput()) {
    InputFile->Close();
    return;
  }
  InPlaceFile place;
  if (!place.Prepare(OutputName, InputFile->Identity)) {
    ReportError(ErrorOutputFile);
    InputFile->Close();
    return;
  }
  std::string text;
  StringOutput output(text, RunBufferSize);
  OutputFile = &output;
  FormatSource();
  output.Close();
  InputFile->Close();
  if (!Aborted && !place.Commit(text)) ReportError(ErrorOutputFile);
}

// The output names the input, which is a device or a FIFO: read it to its
// end and close it, then write as to any other file. A FIFO opened for
// writing while this process still read it would wait for itself.
void Formatter::RunAfterReading() {
  const bool loaded = LoadInput();
  InputFile->Close();
  if (!loaded) return;
  BufferedFile output;
  output.SetBufferSize(RunBufferSize);
  OutputFile = &output;
  if (!output.Open(OutputName, WriteMode)) {
    ReportError(ErrorOutputFile);
    output.Close();
    return;
  }
  FormatSource();
  output.Close();
}

}  // namespace quorlin
