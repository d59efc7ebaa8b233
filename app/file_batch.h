// A run over many files: the per-file work spread over worker threads, the
// outcomes reported in the order of the files, whatever order they finish in.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/file_collection.h"

namespace quorlin {

// Skipped: a name left out with a note; it is not counted as a file.
enum class FileChange { Unchanged, Changed, Failed, Skipped };

struct FileOutcome {
  FileChange Change = FileChange::Unchanged;
  int ExitCode = 0;    // when failed: 1 for a run error, 3 for a refused read or write
  std::string Reason;  // when failed or skipped: for the line "FILE: reason", as it is written out (UTF-8)
  std::string Diff = {};  // when changed under --diff: the file's unified diff
};

// The work on one file. Called from several threads at once.
using FileWork = std::function<FileOutcome(const std::string& name)>;
// The same, given what the walk found of the file.
using ItemWork = std::function<FileOutcome(const BatchItem& item)>;

class BatchReport {
 public:
  virtual ~BatchReport() = default;
  // Once per item, in the order of the items.
  virtual void FileDone(const BatchItem& item, const FileOutcome& outcome) = 0;
  // done of total items have finished, in whatever order.
  virtual void Progress(size_t /*done*/, size_t /*total*/) {}
};

struct BatchTotals {
  size_t Files = 0;
  size_t Changed = 0;
  size_t Errors = 0;
  int WorstExitCode = 0;  // 3 over 1, 0 without errors
  bool Stopped = false;   // stop was set before every item was done
};

// No more files are written at once than the pending-file registry holds.
constexpr unsigned MaxJobs = 64;

// Worker threads for a run: requested (0 means one per processor), never
// more than MaxJobs or the files to do, at least 1.
unsigned JobCount(unsigned requested, size_t files);

// With one job every file is done on the calling thread, strictly in order.
// All reports are made on the calling thread. Once stop is not 0 no file is
// begun; the ones under way are finished and reported.
BatchTotals RunFileBatch(const std::vector<BatchItem>& items, unsigned jobs, const ItemWork& work,
                         BatchReport& report, const std::atomic<int>* stop = nullptr);
BatchTotals RunFileBatch(const std::vector<BatchItem>& items, unsigned jobs, const FileWork& work,
                         BatchReport& report, const std::atomic<int>* stop = nullptr);

}  // namespace quorlin
