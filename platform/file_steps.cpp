/*
 * Keeps the process-wide test hook and refusal switches, all off at start, as separate atomics
 * read afresh at each step or query.
 */
#include "platform/file_steps.h"

namespace quorlin {

std::atomic<FileStepHook> CurrentFileStepHook{nullptr};

namespace {
std::atomic<bool> ExchangeIsRefused{false};
std::atomic<bool> ReserveIsRefused{false};
}  // namespace

void SetFileStepHook(FileStepHook hook) { CurrentFileStepHook.store(hook); }
void SetExchangeRefused(bool refused) { ExchangeIsRefused.store(refused); }
// Relaxed is enough: the flag publishes no other data.
bool ExchangeRefused() { return ExchangeIsRefused.load(std::memory_order_relaxed); }
void SetReserveRefused(bool refused) { ReserveIsRefused.store(refused); }
bool ReserveRefused() { return ReserveIsRefused.load(std::memory_order_relaxed); }

}  // namespace quorlin
