// Construction of the engine and the run sequence of one formatting run.
#include "engine/formatter.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The output names the input itself (same device and inode): formatting must
// not empty it before it is read.
bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A temporary file beside the target, so the final rename stays on one file system.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(const std::string& target) {
    char resolved[PATH_MAX];
    target_ = ::realpath(target.c_str(), resolved) ? resolved : target;
    const size_t slash = target_.rfind('/');
    path_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) + ".quorlin-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      path_.clear();
      return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    ::close(fd);
  }
  ~TemporaryOutput() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  bool Commit() {
    if (::rename(path_.c_str(), target_.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string target_, path_;
};

}  // namespace

bool Formatter::LoadRunInput() {
  // Every byte goes into the store unchanged, a buffer's worth at a time.
  const uint8_t* p = nullptr;
  while (!InputFile->AtEof() && !Aborted) {
    const size_t n = InputFile->TakeBytes(p);
    if (n == 0 || !AppendBytes(p, n)) break;
  }
  return !Aborted;
}

void Formatter::Run() {
  if (!LoadDictionary(DictionaryName)) {
    ReportError(ErrorPascalDictionary);
    return;
  }
  if (!LoadAsmDictionary()) {
    ReportError(ErrorAsmDictionary);
    return;
  }
  BufferedFile input;
  input.SetBufferSize(RunBufferSize);
  InputFile = &input;
  if (!input.Open(InputName, ReadMode)) {
    ReportError(ErrorInputFile);
    input.Close();
    InputFile = nullptr;
    return;
  }

  BufferedFile output;
  output.SetBufferSize(RunBufferSize);
  OutputFile = &output;
  struct Detach {
    Formatter* f;
    ~Detach() { f->InputFile = f->OutputFile = nullptr; }
  } detach{this};

  const bool inPlace = SameExistingFile(InputName, OutputName);
  if (inPlace) {
    // Load first, write beside it, and replace the file only after a clean run.
    LoadRunInput();
    TemporaryOutput temp(OutputName);
    if (temp.Path().empty() || !output.Open(temp.Path(), WriteMode)) {
      if (!Aborted) ReportError(ErrorOutputFile);
      output.Close();
      input.Close();
      return;
    }
    while (!AtEndOfSource() && !Aborted) {
      ScanWord();
      DispatchWord();
    }
    output.Close();
    input.Close();
    if (!Aborted && !temp.Commit()) ReportError(ErrorOutputFile);
    return;
  }

  if (!output.Open(OutputName, WriteMode)) {
    ReportError(ErrorOutputFile);
    output.Close();
    input.Close();
    return;
  }
  LoadRunInput();
  while (!AtEndOfSource() && !Aborted) {
    ScanWord();
    DispatchWord();
  }
  output.Close();
  input.Close();
}

}  // namespace quorlin
