#include "app/file_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/buffered_file.h"
#include "platform/outside_text.h"
#include "platform/process.h"

namespace quorlin {

namespace {

FileOutcome Failure(int code, std::string reason) { return {FileChange::Failed, code, std::move(reason)}; }

// Whatever the work throws stays with its file.
FileOutcome DoOne(const BatchItem& item, const FileWork& work) {
  if (item.Note) return {FileChange::Skipped, 0, item.Error};
  if (!item.Error.empty()) return Failure(1, item.Error);
  try {
    return work(item.Name);
  } catch (const FatalFileError& e) {
    return Failure(3, OutsideTextToUtf8(e.what()));
  } catch (const std::bad_alloc&) {
    return Failure(1, "memoria insufficiente");
  } catch (const std::exception& e) {
    return Failure(1, OutsideTextToUtf8(e.what()));
  }
}

void Count(BatchTotals& totals, const FileOutcome& outcome) {
  if (outcome.Change == FileChange::Skipped) return;
  ++totals.Files;
  if (outcome.Change == FileChange::Changed) ++totals.Changed;
  if (outcome.Change == FileChange::Failed) {
    ++totals.Errors;
    totals.WorstExitCode = std::max(totals.WorstExitCode, outcome.ExitCode == 3 ? 3 : 1);
  }
}

bool Stopping(const std::atomic<int>* stop) { return stop && stop->load() != 0; }

BatchTotals RunInOrder(const std::vector<BatchItem>& items, const FileWork& work, BatchReport& report,
                       const std::atomic<int>* stop) {
  BatchTotals totals;
  for (size_t i = 0; i < items.size(); ++i) {
    if (Stopping(stop)) {
      totals.Stopped = true;
      break;
    }
    const FileOutcome outcome = DoOne(items[i], work);
    Count(totals, outcome);
    report.FileDone(items[i], outcome);
    report.Progress(i + 1, items.size());
  }
  return totals;
}

}  // namespace

unsigned JobCount(unsigned requested, size_t files) {
  size_t n = requested ? requested : ProcessorCount();
  n = std::min<size_t>({n, MaxJobs, files});
  return n ? static_cast<unsigned>(n) : 1;
}

BatchTotals RunFileBatch(const std::vector<BatchItem>& items, unsigned jobs, const FileWork& work,
                         BatchReport& report, const std::atomic<int>* stop) {
  if (jobs <= 1 || items.size() <= 1) return RunInOrder(items, work, report, stop);

  std::vector<std::optional<FileOutcome>> results(items.size());
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  size_t done = 0, working = 0;
  auto worker = [&] {
    for (size_t i; !Stopping(stop) && (i = next.fetch_add(1)) < items.size();) {
      FileOutcome outcome = DoOne(items[i], work);
      std::lock_guard<std::mutex> lock(mutex);
      results[i] = std::move(outcome);
      ++done;
      finished.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex);
    --working;
    finished.notify_one();
  };
  std::vector<std::thread> threads;
  try {
    while (threads.size() < jobs) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++working;
      }
      threads.emplace_back(worker);
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked; none at all leaves the work to this one.
    {
      std::lock_guard<std::mutex> lock(mutex);
      --working;
    }
    if (threads.empty()) return RunInOrder(items, work, report, stop);
  }

  BatchTotals totals;
  size_t reported = 0, shownDone = 0;
  while (reported < items.size()) {
    std::optional<FileOutcome> outcome;
    size_t doneNow;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return results[reported].has_value() || done != shownDone || working == 0; });
      doneNow = done;
      if (results[reported]) {
        outcome = std::move(results[reported]);
      } else if (working == 0 && doneNow == shownDone) {
        // Every worker has stopped and this item was never begun.
        totals.Stopped = true;
        break;
      }
      results[reported].reset();
    }
    if (outcome) {
      Count(totals, *outcome);
      report.FileDone(items[reported], *outcome);
      ++reported;
    }
    if (doneNow != shownDone) {
      shownDone = doneNow;
      report.Progress(doneNow, items.size());
    }
  }
  for (std::thread& t : threads) t.join();
  return totals;
}

}  // namespace quorlin
