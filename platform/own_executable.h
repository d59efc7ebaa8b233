// The running program's own file: where it is, where a piece of its
// initialised data lies in it, and rewriting those bytes safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
  OpenFailed,       // it cannot be opened or read
  NotTheProgram,    // its headers are not those of the running program
  NotInFile,        // the bytes are not initialised data of the file
  BytesDiffer,      // the file holds other bytes than the running program and its saves
  FileReadOnly,     // the file itself may not be written
  Busy,             // another save kept the file locked too long
  CreateCopyFailed, // no new file beside it (directory not writable)
  WriteCopyFailed,
  SyncCopyFailed,
  FileChanged,      // the file or the copy's name was replaced meanwhile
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

// A piece of the running program's initialised data to write into its file.
struct OwnBytes {
  const void* Address;
  size_t Size;
  const void* Expected;  // what the file must hold there now
};

// Makes the program file hold each piece's bytes in place of the same bytes
// in the file. The file must hold the pieces' Expected bytes and, everywhere
// else, exactly the bytes the running program was started from (a
// byte-identical replacement passes); otherwise nothing is written.
//
// The new contents go to a copy beside the file, written through the
// descriptor that created it, flushed and renamed over the file, with its
// permissions and, where allowed, its owner. The copy is held in the
// pending-file registry, so an ending signal removes it; on any failure the
// file is untouched and the copy removed. An exclusive lock on the file,
// from the check to the rename, makes a second save that ran meanwhile see
// the first one's file and fail.
OwnFileResult RewriteOwnBytes(std::span<const OwnBytes> pieces);

}  // namespace quorlin
