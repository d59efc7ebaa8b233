// The lines of a run over many files: errors and notes on standard error, in check
// mode the files that would change on standard output, and on a terminal a
// progress counter and a closing summary.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "app/file_batch.h"

namespace quorlin {

class StreamBatchReport : public BatchReport {
 public:
  // check: nothing is written, and every file that would change is named on listFd.
  // terminal: errorFd is a terminal that shows the counter and the summary.
  StreamBatchReport(int listFd, int errorFd, bool check, bool terminal);

  void FileDone(const BatchItem& item, const FileOutcome& outcome) override;
  void Progress(size_t done, size_t total) override;
  // Takes the counter away and, on a terminal, writes the summary.
  void Finish(const BatchTotals& totals);
  // Takes the counter away: the run was cut short.
  void Abandon() { ClearCounter(); }

 private:
  void ClearCounter();
  int listFd_, errorFd_;
  bool check_, terminal_;
  size_t counterWidth_ = 0;
  std::chrono::steady_clock::time_point lastCounter_{};
};

// "N file, M modificati, K errori" (or "da modificare" in check mode), CP437.
std::string SummaryLine(const BatchTotals& totals, bool check);

}  // namespace quorlin
