// The run over many files: every file worked once, reports in the order of
// the files whatever order the workers finish in, failures kept per file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/file_batch.h"
#include "engine/buffered_file.h"
#include "platform/process.h"

namespace quorlin {
namespace {

// Keeps the calls in plain vectors without a lock, so it relies on RunFileBatch never making two
// report calls at the same time.
class RecordingReport : public BatchReport {
 public:
  void FileDone(const BatchItem& item, const FileOutcome& outcome) override {
    names.push_back(item.Name);
    outcomes.push_back(outcome);
    threads.push_back(std::this_thread::get_id());
  }
  // The count may repeat but not fall back, and the total must be the same at every call.
  void Progress(size_t done, size_t total) override {
    EXPECT_GE(done, lastDone);
    EXPECT_EQ(expectedTotal, total);
    lastDone = done;
  }
  std::vector<std::string> names;
  std::vector<FileOutcome> outcomes;
  std::vector<std::thread::id> threads;
  // A test sets expectedTotal before the run; left at 0, the first Progress call of a run with
  // files would fail.
  size_t lastDone = 0, expectedTotal = 0;
};

// Each name is its own index in decimal, so a work function can turn it back into a number and a
// report can be matched to its place.
std::vector<BatchItem> Numbered(size_t n) {
  std::vector<BatchItem> items;
  for (size_t i = 0; i < n; ++i) items.push_back({std::to_string(i), {}});
  return items;
}

TEST(RunFileBatch, EveryFileOnceAndReportsInOrder) {
  for (unsigned jobs : {1u, 3u, 64u}) {
    const auto items = Numbered(500);
    std::mutex mutex;
    std::map<std::string, int> calls;
    const FileWork work = [&](const std::string& name) {
      // Early files take longest, so they finish after later ones.
      const int n = std::stoi(name);
      // File 0 sleeps 4000 microseconds, file 19 sleeps 200 and file 20 not at all. The sleep
      // stays outside the lock, otherwise the workers would wait for each other and finish nearly
      // in order.
      if (n < 20) std::this_thread::sleep_for(std::chrono::microseconds((20 - n) * 200));
      std::lock_guard<std::mutex> lock(mutex);
      ++calls[name];
      return FileOutcome{n % 3 == 0 ? FileChange::Changed : FileChange::Unchanged, 0, {}};
    };
    RecordingReport report;
    report.expectedTotal = items.size();
    const BatchTotals totals = RunFileBatch(items, jobs, work, report);
    // Must end the test on a mismatch, since the loop below indexes the reported names by the
    // position of the item.
    ASSERT_EQ(items.size(), report.names.size()) << jobs;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].Name, report.names[i]) << jobs;
      // A name that was never worked is created here with 0, so a skipped file fails as surely as
      // one worked twice. No lock is taken: the run has returned and its workers must be done with
      // the map.
      EXPECT_EQ(1, calls[items[i].Name]) << jobs;
    }
    EXPECT_EQ(items.size(), report.lastDone) << jobs;
    EXPECT_EQ(500u, totals.Files);
    // The multiples of 3 from 0 to 498 are 167 files.
    EXPECT_EQ(167u, totals.Changed);
    EXPECT_EQ(0u, totals.Errors);
    EXPECT_EQ(0, totals.WorstExitCode);
  }
}

TEST(RunFileBatch, OneJobWorksOnTheCallingThreadStrictlyInOrder) {
  const auto items = Numbered(50);
  std::vector<std::string> order;
  const auto self = std::this_thread::get_id();
  const FileWork work = [&](const std::string& name) {
    EXPECT_EQ(self, std::this_thread::get_id());
    // No lock here: with one job the work runs on this very thread, which the line above checks.
    order.push_back(name);
    return FileOutcome{};
  };
  RecordingReport report;
  report.expectedTotal = items.size();
  RunFileBatch(items, 1, work, report);
  ASSERT_EQ(50u, order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(items[i].Name, order[i]);
}

TEST(RunFileBatch, FailuresStayWithTheirFileAndTheWorstCodeWins) {
  // A text after the name is an error found before the run, reported as it stands with code 1;
  // with true after it, it is a note, reported as Skipped with code 0.
  const std::vector<BatchItem> items = {
      {"ok", {}},    {"gone", "file o cartella inesistente"}, {"throws", {}}, {"refused", {}}, {"fails", {}},
      {"changed", {}}, {"link", "collegamento non seguito", true},
  };
  std::mutex mutex;
  std::vector<std::string> worked;
  const FileWork work = [&](const std::string& name) -> FileOutcome {
    {
      std::lock_guard<std::mutex> lock(mutex);
      worked.push_back(name);
    }
    // An exception must not end the run: an ordinary one becomes a failure with code 1, a
    // FatalFileError one with code 3, and the text of either becomes the reason.
    if (name == "throws") throw std::runtime_error("strano");
    if (name == "refused") throw FatalFileError("scrittura rifiutata");
    if (name == "fails") return {FileChange::Failed, 1, "troppo grosso"};
    return {name == "changed" ? FileChange::Changed : FileChange::Unchanged, 0, {}};
  };
  for (unsigned jobs : {1u, 4u}) {
    // The list outlives the round; uncleared, the second one would count 10 names. Only its size
    // is checked, as four workers may add to it in any order.
    worked.clear();
    RecordingReport report;
    report.expectedTotal = items.size();
    const BatchTotals totals = RunFileBatch(items, jobs, work, report);
    EXPECT_EQ(5u, worked.size()) << jobs;  // the collection error and the note are not worked on
    ASSERT_EQ(7u, report.outcomes.size());
    const struct {
      FileChange change;
      int code;
      const char* reason;
    } want[] = {{FileChange::Unchanged, 0, ""},          {FileChange::Failed, 1, "file o cartella inesistente"},
                {FileChange::Failed, 1, "strano"},        {FileChange::Failed, 3, "scrittura rifiutata"},
                {FileChange::Failed, 1, "troppo grosso"}, {FileChange::Changed, 0, ""},
                {FileChange::Skipped, 0, "collegamento non seguito"}};
    for (size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(want[i].change, report.outcomes[i].Change) << i;
      EXPECT_EQ(want[i].code, report.outcomes[i].ExitCode) << i;
      EXPECT_EQ(want[i].reason, report.outcomes[i].Reason) << i;
    }
    EXPECT_EQ(6u, totals.Files);  // a note is no file
    EXPECT_EQ(1u, totals.Changed);
    // The errors are gone, throws, refused and fails, with codes 1, 1, 3 and 1. The greatest is
    // kept, not the last, so the 1 of "fails" does not replace the 3 before it.
    EXPECT_EQ(4u, totals.Errors);
    EXPECT_EQ(3, totals.WorstExitCode);
  }
}

// A stop (an ending signal) lets the files under way finish and report, and
// begins no other.
TEST(RunFileBatch, StopFinishesTheFilesUnderWayAndBeginsNoOther) {
  for (unsigned jobs : {1u, 4u}) {
    const auto items = Numbered(1000);
    std::atomic<int> stop{0};
    std::mutex mutex;
    std::set<std::string> worked;
    const FileWork work = [&](const std::string& name) {
      // The flag is raised from inside file 10, which is therefore under way itself and must still
      // be reported: files 0 to 10 make the 11 names required below.
      if (name == "10") stop = SIGTERM;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::lock_guard<std::mutex> lock(mutex);
      worked.insert(name);
      return FileOutcome{};
    };
    RecordingReport report;
    report.expectedTotal = items.size();
    const BatchTotals totals = RunFileBatch(items, jobs, work, report, &stop);
    EXPECT_TRUE(totals.Stopped) << jobs;
    ASSERT_GE(report.names.size(), 11u) << jobs;
    // Other workers may have begun a few files past 10 before they see the flag; 20 leaves room
    // for them and is still far from the 1000 given.
    EXPECT_LT(report.names.size(), 20u) << jobs;
    // What was begun was finished and reported, in order, and nothing else was begun.
    EXPECT_EQ(worked.size(), report.names.size()) << jobs;
    // The reported names are an unbroken run from the first item, with no gap where the stop fell.
    for (size_t i = 0; i < report.names.size(); ++i) EXPECT_EQ(items[i].Name, report.names[i]) << jobs;
    EXPECT_EQ(report.names.size(), totals.Files) << jobs;
  }
}

TEST(RunFileBatch, NothingToDo) {
  RecordingReport report;
  // Eight jobs and no file: the run must return with nothing reported.
  const BatchTotals totals = RunFileBatch({}, 8, [](const std::string&) { return FileOutcome{}; }, report);
  EXPECT_EQ(0u, totals.Files);
  EXPECT_TRUE(report.names.empty());
}

TEST(JobCount, RequestedCappedByFilesAndSlots) {
  const unsigned cores = ProcessorCount();
  ASSERT_GE(cores, 1u);
  // A request of 0 means one job per processor. The number of files caps it, 5 jobs for 2 files
  // giving 2, and so does MaxJobs, yet no files at all still give 1.
  const struct {
    unsigned requested;
    size_t files;
    unsigned jobs;
  } cases[] = {
      {0, 100000, std::min(cores, MaxJobs)}, {0, 1, 1}, {5, 2, 2}, {1, 100, 1}, {1000, 100000, MaxJobs}, {3, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.jobs, JobCount(c.requested, c.files)) << c.requested << " " << c.files;
}

}  // namespace
}  // namespace quorlin
