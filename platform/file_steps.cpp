#include "platform/file_steps.h"

namespace quorlin {

std::atomic<FileStepHook> CurrentFileStepHook{nullptr};

namespace {
std::atomic<bool> ExchangeIsRefused{false};
}  // namespace

void SetFileStepHook(FileStepHook hook) { CurrentFileStepHook.store(hook); }
void SetExchangeRefused(bool refused) { ExchangeIsRefused.store(refused); }
bool ExchangeRefused() { return ExchangeIsRefused.load(std::memory_order_relaxed); }

}  // namespace quorlin
