// Construction of the engine and the run sequence of one formatting run.
#include "engine/formatter.h"
#include "engine/plain_word.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <string>

#include "engine/dialect.h"
#include "engine/in_place_file.h"

namespace quorlin {

Formatter::Formatter()
    : ownedTable_(new WordTable), ownedAsmTable_(new WordTable) {
  KeywordTable = ownedTable_.get();
  AsmKeywordTable = ownedAsmTable_.get();
  IndentText.reserve(255);
  Out.Engine = this;
}

Formatter::~Formatter() = default;

void Formatter::ReportError(uint8_t code) { Aborted = code; }

void Formatter::ShowProgress(uint8_t) {}

uint8_t Formatter::LoadWordTables() {
  if (!LoadDictionary(DictionaryName)) {
    ReportError(ErrorPascalDictionary);
    return ErrorPascalDictionary;
  }
  if (!LoadAsmDictionary()) {
    ReportError(ErrorAsmDictionary);
    return ErrorAsmDictionary;
  }
  if (Dialect != DialectTp && !LoadObjPasDictionary()) {
    ReportError(ErrorDialectDictionary);
    return ErrorDialectDictionary;
  }
  return 0;
}

WordTables Formatter::ShareWordTables() const {
  if (sharedTables_.Pascal) return sharedTables_;
  return {ownedTable_, ownedAsmTable_, ownedObjPasTable_, KeywordCount, AsmKeywordCount, ObjPasKeywordCount};
}

void Formatter::UseWordTables(const WordTables& tables) {
  sharedTables_ = tables;
  // Only LoadDictionary writes a table, and it refuses while these are used.
  KeywordTable = const_cast<WordTable*>(tables.Pascal.get());
  AsmKeywordTable = const_cast<WordTable*>(tables.Assembler.get());
  ObjPasKeywordTable = const_cast<WordTable*>(tables.ObjectPascal.get());
  KeywordCount = tables.PascalCount;
  AsmKeywordCount = tables.AssemblerCount;
  ObjPasKeywordCount = tables.ObjectPascalCount;
  ownedTable_.reset();
  ownedAsmTable_.reset();
  ownedObjPasTable_.reset();
}

bool Formatter::LoadInput() {
  // Every byte goes into the store unchanged, read straight into it.
  while (!InputFile->AtEof() && !Aborted) {
    const int64_t left = InputFile->FileSize - InputFile->BytesRead;
    size_t room = 0;
    uint8_t* to = Room(static_cast<size_t>(std::max<int64_t>(left, 1)), room);
    if (!to) {
      // Input is left and the store cannot take it.
      ReportError(ErrorSourceTooLarge);
      break;
    }
    const size_t n = InputFile->ReadInto(to, room);
    if (n == 0) break;
    Commit(n);
  }
  return !Aborted;
}

namespace {

// The source's first line end, or 0 for none.
uint8_t FirstLineEnd(const uint8_t* s, size_t n) {
  // An empty source's store may have no bytes at all, not even an address.
  if (n == 0) return 0;
  const void* lf = std::memchr(s, '\n', n);
  const size_t before = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - s) : n;
  if (std::memchr(s, '\r', before)) return 13;
  return lf ? 10 : 0;
}

// The source's last line ends in a line end, blanks after it apart.
bool EndsWithLineEnd(const uint8_t* s, size_t n) {
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  return n > 0 && (s[n - 1] == 10 || s[n - 1] == 13);
}

}  // namespace

bool Formatter::WritesLf() const {
  switch (LineEnds) {
    case LineEndStyle::Lf: return true;
    case LineEndStyle::CrLf: return false;
    // A lone CR as the first line end counts as CR LF, the classic line end.
    case LineEndStyle::Auto: return FirstLineEnd(StoredBytes(), static_cast<size_t>(Length)) != 13;
  }
  return false;
}

// The dialect of the source, and what it changes before the first word.
void Formatter::StartDialect() {
  if (Dialect == DialectAuto)
    Dialect = DetectDialect({reinterpret_cast<const char*>(StoredBytes()), static_cast<size_t>(Length)}, InputName);
  genericCloses_.clear();
  objectPascal_ = IsObjectPascal(Dialect);
  asmAtt_ = Dialect == DialectObjFpc;
  nestComments_ = quorlin::NestsComments(Dialect);
  if (!objectPascal_) return;
  if (ObjPasKeywordTable) {
    KeywordTable = ObjPasKeywordTable;
    KeywordCount = ObjPasKeywordCount;
  }
  // Standardizing leaves what no dictionary knows as written: TFoo and
  // SysUtils are names their authors spelled.
  if (IdentifierCase == 0) IdentifierCase = 3;
}

void Formatter::FormatSource() {
  StartDialect();
  Out.Start(KeepComments, WordPlaces, WritesLf(), Mends.TidyLineEnds);
  headingLeadFor_ = -1;
  chainFrom_ = -1;
  // A byte-order mark is no word: spaced like one, the compiler refuses it.
  // It goes out first and the layout begins after it.
  if (std::string_view(reinterpret_cast<const char*>(Data()), static_cast<size_t>(Length))
          .starts_with(Printer::SourceMark)) {
    Out.PutSourceMark();
    ReadPos = static_cast<int32_t>(Printer::SourceMark.size());
  }
  if (KeepComments) Out.Comments.Start(*this, Out);
  while (!AtEndOfSource() && !Aborted) {
    ScanWord();
    DispatchScanned();
  }
  // Comments after the last word have no word left to go before.
  if (KeepComments && AtEndOfSource()) Out.Comments.Finish();
  // A run cut short still writes the comments held for their column.
  if (KeepComments) Out.Comments.EndGroup();
  // A region left open runs to the end, the source's bytes to the last.
  const bool openRegion = Out.InRegion();
  Out.ResumeRegion(Length);
  if (!Aborted && !openRegion)
    Out.FinishText(EndsWithLineEnd(StoredBytes(), static_cast<size_t>(Length)), KeepComments && Out.Comments.TookOutput());
}

uint8_t Formatter::FormatText(std::string_view source, std::string& output) {
  if (AppendBytes(reinterpret_cast<const uint8_t*>(source.data()), source.size())) FormatStoredText(output);
  return Aborted;
}

uint8_t Formatter::ReadIntoStore(BufferedFile& input) {
  InputFile = &input;
  LoadInput();
  InputFile = nullptr;
  return Aborted;
}

uint8_t Formatter::FormatStoredText(std::string& output) {
  StringOutput out(output, RunBufferSize);
  OutputFile = &out;
  FormatSource();
  out.Close();
  OutputFile = nullptr;
  return Aborted;
}

void Formatter::Run() {
  if (LoadWordTables()) return;
  BufferedFile input;
  input.SetBufferSize(RunBufferSize);
  // One byte more than the store holds, so that the store reports the excess.
  input.SetStreamLimit(int64_t{MaxLength} + 1);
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

  // The output's directory is resolved once: every later step on the
  // output goes through it.
  ParentDirectory outputDir;
  if (!outputDir.Open(OutputName)) {
    ReportError(ErrorOutputFile);
    input.Close();
    return;
  }
  if (outputDir.LeafIs(input.Identity.Device, input.Identity.Inode)) {
    if (input.Identity.Regular) {
      RunInPlace(outputDir);
    } else {
      RunAfterReading(outputDir);
    }
    return;
  }

  BufferedFile output;
  output.SetBufferSize(RunBufferSize);
  OutputFile = &output;
  // The output is emptied only once the input was read whole; one made by
  // this run is taken away again if the input cannot be read.
  bool created = false;
  if (!output.OpenOutputIn(outputDir, created)) {
    ReportError(ErrorOutputFile);
    output.Close();
    input.Close();
    return;
  }
  struct MadeOutput {
    const ParentDirectory& dir;
    BufferedFile& file;
    bool made;
    ~MadeOutput() {
      if (made && dir.LeafIs(file.Identity.Device, file.Identity.Inode))
        ::unlinkat(dir.Fd(), dir.Leaf().c_str(), 0);
    }
  } made{outputDir, output, created};
  if (LoadInput()) {
    made.made = false;
    output.EmptyFile();
  }
  FormatSource();
  output.Close();
  input.Close();
}

// The output is the input file itself: it is read first, formatted in
// memory and replaced only after a clean run.
void Formatter::RunInPlace(const ParentDirectory& dir) {
  if (!LoadInput()) {
    InputFile->Close();
    return;
  }
  InPlaceFile place(dir);
  if (!place.Prepare(InputFile->Identity, InputFile->Handle)) {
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
  if (Aborted) return;
  const std::string_view original(reinterpret_cast<const char*>(Data()), static_cast<size_t>(Length));
  if (place.Commit(text, original) != PlaceOutcome::Placed) ReportError(ErrorOutputFile);
}

// The output names the input, which is a device or a FIFO: read it to its
// end and close it, then write as to any other file. A FIFO opened for
// writing while this process still read it would wait for itself.
void Formatter::RunAfterReading(const ParentDirectory& dir) {
  const bool loaded = LoadInput();
  InputFile->Close();
  if (!loaded) return;
  BufferedFile output;
  output.SetBufferSize(RunBufferSize);
  OutputFile = &output;
  bool created = false;
  if (!output.OpenOutputIn(dir, created)) {
    ReportError(ErrorOutputFile);
    output.Close();
    return;
  }
  FormatSource();
  output.Close();
}

}  // namespace quorlin
