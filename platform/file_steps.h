// The steps of writing a file beside its directory descriptor, named so that
// a test can act between them (swap a directory, append to the file) and
// show that no step resolves a path again. Nothing is called in a normal run.
#pragma once

#include <atomic>

namespace quorlin {

enum class FileStep : unsigned char {
  WalkStarted,        // before the first component of the path is opened
  DirectoryOpened,    // the file's directory is held
  FileOpened,         // the file is open for reading or writing
  TemporaryMade,      // the temporary file exists, empty
  TemporaryWritten,   // the new text is in it
  BeforeRename,       // every check is done: the next step puts it in place
  AfterRename,        // the names were exchanged, nothing checked yet
};

using FileStepHook = void (*)(FileStep);

// Tests only: the hook called at every step (null for none).
void SetFileStepHook(FileStepHook hook);
// Tests only: act as a kernel or file system without RENAME_EXCHANGE.
void SetExchangeRefused(bool refused);
bool ExchangeRefused();
// Tests only: act as a file system that cannot reserve room (fallocate).
void SetReserveRefused(bool refused);
bool ReserveRefused();

extern std::atomic<FileStepHook> CurrentFileStepHook;

inline void AtFileStep(FileStep step) {
  if (const FileStepHook hook = CurrentFileStepHook.load(std::memory_order_relaxed)) hook(step);
}

}  // namespace quorlin
