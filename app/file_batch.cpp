/*
 * Worker threads claim indexes from a shared counter, leave each outcome in that item's slot and
 * flag it ready. The calling thread walks the slots in order, counts and reports them, and sleeps
 * on a wake counter while the next one is not ready. One job, at most one item, or no thread that
 * could be started leads to a plain loop instead. Both ways get their outcomes from DoOne and
 * their totals from Count.
 */
#include "app/file_batch.h"

#include <algorithm>
#include <atomic>
#include <memory>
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
FileOutcome DoOne(const BatchItem& item, const ItemWork& work) {
  // Tested before the error, because a note carries its text in Error too and would otherwise
  // count as a failure.
  if (item.Note) return {FileChange::Skipped, 0, item.Error};
  if (!item.Error.empty()) return Failure(1, item.Error);
  try {
    return work(item);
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
    // Any failure code but 3 counts as 1, so the maximum keeps 3 once it is met.
    totals.WorstExitCode = std::max(totals.WorstExitCode, outcome.ExitCode == 3 ? 3 : 1);
  }
}

bool Stopping(const std::atomic<int>* stop) { return stop && stop->load() != 0; }

// Finished files between two wake-ups of the reporter for the progress.
constexpr size_t ProgressEvery = 16;

BatchTotals RunInOrder(const std::vector<BatchItem>& items, const ItemWork& work, BatchReport& report,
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
  // With 0 requested, 8 processors and 3 files this gives 3; with no files it gives 0, which the
  // next line raises to 1.
  n = std::min<size_t>({n, MaxJobs, files});
  return n ? static_cast<unsigned>(n) : 1;
}

BatchTotals RunFileBatch(const std::vector<BatchItem>& items, unsigned jobs, const ItemWork& work,
                         BatchReport& report, const std::atomic<int>* stop) {
  if (jobs <= 1 || items.size() <= 1) return RunInOrder(items, work, report, stop);

  // Each result in its own slot, marked ready; the reporter is woken only
  // for the one it waits on, and now and then for the progress shown.
  std::vector<std::optional<FileOutcome>> results(items.size());
  std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[items.size()]);
  for (size_t i = 0; i < items.size(); ++i) ready[i].store(false, std::memory_order_relaxed);
  std::atomic<size_t> next{0}, done{0}, waitingFor{0};
  std::atomic<unsigned> working{0};
  std::atomic<uint32_t> wake{0};
  const auto rouse = [&] {
    wake.fetch_add(1);
    wake.notify_one();
  };
  auto worker = [&] {
    // Stop is tested before an index is claimed, so a claimed item is always finished and the
    // items begun form an unbroken run from the first.
    for (size_t i; !Stopping(stop) && (i = next.fetch_add(1)) < items.size();) {
      results[i] = DoOne(items[i], work);
      ready[i].store(true);
      const size_t finished = done.fetch_add(1) + 1;
      // The worker sets ready and then reads waitingFor, while the reporter does the reverse; in
      // this sequentially consistent order at least one sees the other, so no wake-up is lost.
      if (waitingFor.load() == i || finished % ProgressEvery == 0) rouse();
    }
    working.fetch_sub(1);
    rouse();
  };
  std::vector<std::thread> threads;
  try {
    while (threads.size() < jobs) {
      // Counted before the thread starts, so working cannot read 0 while a started worker still
      // runs; the handler takes back the count of a failed start.
      working.fetch_add(1);
      threads.emplace_back(worker);
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked; none at all leaves the work to this one.
    working.fetch_sub(1);
    if (threads.empty()) return RunInOrder(items, work, report, stop);
  }

  BatchTotals totals;
  size_t reported = 0, shownDone = 0;
  const auto showProgress = [&] {
    const size_t now = done.load();
    if (now != shownDone) {
      shownDone = now;
      report.Progress(now, items.size());
    }
  };
  while (reported < items.size()) {
    // Read before the ready flag: a wake-up after this point changes the value, and the wait below
    // returns at once.
    const uint32_t seen = wake.load();
    waitingFor.store(reported);
    if (!ready[reported].load()) {
      // Every worker has stopped and this item was never begun.
      if (working.load() == 0 && !ready[reported].load()) {
        totals.Stopped = true;
        break;
      }
      wake.wait(seen);
      showProgress();
      continue;
    }
    const FileOutcome outcome = std::move(*results[reported]);
    results[reported].reset();
    Count(totals, outcome);
    report.FileDone(items[reported], outcome);
    ++reported;
    showProgress();
  }
  for (std::thread& t : threads) t.join();
  return totals;
}

BatchTotals RunFileBatch(const std::vector<BatchItem>& items, unsigned jobs, const FileWork& work,
                         BatchReport& report, const std::atomic<int>* stop) {
  // Holding work by reference is enough, as the call below returns only after its threads are
  // joined.
  const ItemWork byName = [&work](const BatchItem& item) { return work(item.Name); };
  return RunFileBatch(items, jobs, byName, report, stop);
}

}  // namespace quorlin
