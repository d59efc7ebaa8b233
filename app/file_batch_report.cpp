#include "app/file_batch_report.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/descriptor_io.h"
#include "platform/outside_text.h"

namespace quorlin {

namespace {
// The counter is redrawn at most this often: ten thousand small files must
// not cost ten thousand terminal updates.
constexpr auto CounterPace = std::chrono::milliseconds(100);
}  // namespace

// Three files with one changed and no errors give "3 file, 1 modificato, 0 errori"; in check mode
// the middle part is "1 da modificare".
std::string SummaryLine(const BatchTotals& t, bool check) {
  std::string line = std::to_string(t.Files) + " file, " + std::to_string(t.Changed);
  line += check ? " da modificare" : (t.Changed == 1 ? " modificato" : " modificati");
  line += ", " + std::to_string(t.Errors) + (t.Errors == 1 ? " errore" : " errori");
  return line;
}

StreamBatchReport::StreamBatchReport(int listFd, int errorFd, bool check, bool terminal)
    : listFd_(listFd), errorFd_(errorFd), check_(check), terminal_(terminal) {}

void StreamBatchReport::ClearCounter() {
  if (!counterWidth_) return;
  // Back to the line's start, blanks over the counter, and back again.
  std::string blank(counterWidth_ + 2, ' ');
  // A counter 9 columns wide gives 11 characters: a carriage return, 9 blanks and a carriage
  // return.
  blank.front() = blank.back() = '\r';
  WriteAll(errorFd_, blank);
  counterWidth_ = 0;
}

void StreamBatchReport::FileDone(const BatchItem& item, const FileOutcome& outcome) {
  if (outcome.Change == FileChange::Failed || outcome.Change == FileChange::Skipped) {
    ClearCounter();
    WriteAll(errorFd_, OutsideTextToUtf8(item.Name) + ": " + outcome.Reason + "\n");
  } else if (outcome.Change == FileChange::Changed && check_) {
    ClearCounter();  // standard output may be the same terminal
    // Under --diff the file's diff stands for its name.
    WriteAll(listFd_, outcome.Diff.empty() ? OutsideTextToUtf8(item.Name) + "\n" : outcome.Diff);
  }
}

void StreamBatchReport::Progress(size_t done, size_t total) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // The pace applies only while a counter is showing; after an error line has wiped it, the next
  // call draws it again at once.
  if (counterWidth_ && now - lastCounter_ < CounterPace) return;
  lastCounter_ = now;
  const std::string text = std::to_string(done) + "/" + std::to_string(total) + " file";
  std::string out = "\r" + text;
  if (text.size() < counterWidth_) out += std::string(counterWidth_ - text.size(), ' ');
  WriteAll(errorFd_, out);
  // The widest text is kept, since the blanks that padded a shorter one belong to the area
  // ClearCounter has to cover.
  counterWidth_ = std::max(counterWidth_, text.size());
}

void StreamBatchReport::Finish(const BatchTotals& totals) {
  ClearCounter();
  if (terminal_) WriteAll(errorFd_, Cp437TextToUtf8(SummaryLine(totals, check_)) + "\n");
}

}  // namespace quorlin
