// The running program's own file: where it is, where a piece of its
// initialised data lies in it, and rewriting those bytes safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorlin {

// Full path of the running program's file as it was at the first call (a
// save renames a new file over it, after which the kernel calls the running
// one "deleted"); empty when it cannot be found. The interactive face makes
// that call as it starts.
std::string OwnExecutablePath();

// The step at which rewriting the program file stopped.
enum class OwnFileFailure {
  None,
  PathUnknown,      // the program's file cannot be found
  OpenFailed,       // it cannot be opened for reading
  NotTheProgram,    // its headers are not those of the running program
  NotInFile,        // the bytes are not initialised data of the file
  BytesDiffer,      // the file holds other bytes there than expected
  FileReadOnly,     // the file itself may not be written
  CreateCopyFailed, // no new file beside it (directory not writable)
  WriteCopyFailed,
  SyncCopyFailed,
  FileChanged,      // the file was replaced while the copy was made
  RenameFailed,
};

struct OwnFileResult {
  OwnFileFailure Failure = OwnFileFailure::None;
  int Error = 0;  // errno of the refused call, 0 when the failure has none
  bool Ok() const { return Failure == OwnFileFailure::None; }
};

// Offset in the program file of the size bytes at address, which must lie
// in the file-backed part of one loadable segment of the running program.
// Found from the program headers in memory and the load bias.
std::optional<uint64_t> OwnFileOffsetOf(const void* address, size_t size);

// Makes the program file hold the size bytes at address (initialised data
// of the running program) in place of the same bytes in the file. The file
// must still be the running program (same program headers) and hold
// expected at that place; otherwise nothing is written. The new contents
// go to a copy beside the file, are flushed and renamed over it, with the
// file's permissions and, where allowed, its owner; on any failure the
// file is untouched and the copy removed.
OwnFileResult RewriteOwnBytes(const void* address, size_t size, const void* expected);

}  // namespace quorlin
