// Writing a file's new contents over the file that was read, the in-place
// run's last step, kept beside BufferedFile so that the rules and the scanner
// make no system calls. Any caller that read a file and holds its new text
// (the engine's Run, a runner of many files) replaces it the same way:
//
//   BufferedFile input;  input.Open(name, ReadMode);  ... read it all ...
//   InPlaceFile place;
//   if (!place.Prepare(name, input.Identity)) ...   // may not be replaced
//   ... format into a string ...
//   if (!place.Commit(text)) ...                     // changed meanwhile: kept
//
// The directory may be writable by others and the process may be killed at
// any instant:
// - the text goes into a temporary file beside the target, made by mkstemp
//   and written only through the descriptor mkstemp gave (the name is never
//   opened again, so a link put in its place receives nothing); it takes the
//   target's mode and, where the system allows, its owner and group;
// - the temporary file is registered with the pending files, so an ending
//   signal removes it;
// - the rename happens only over a regular file that is still the one that
//   was read (device, inode, size and modification time), so a text appended
//   meanwhile is not lost: Commit refuses and the file stays as it is;
// - write permission on the file itself is required, as for any output;
// - where the directory cannot take the temporary file (or the rename) but
//   the file itself is writable, the file is written directly instead. That
//   write can be cut by a kill; the rename never is.
// A hard link is replaced by a new file: its other names keep the old text.
#pragma once
#include <string>
#include <string_view>

#include "engine/buffered_file.h"
#include "platform/temporary_file.h"

namespace quorlin {

// The name leads (through any symbolic links) to this file.
bool NamesOpenedFile(const std::string& name, const FileIdentity& file);

class InPlaceFile {
 public:
  InPlaceFile() = default;
  ~InPlaceFile();  // removes a temporary file that was not put in place
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  // Readies the replacement of the regular file `name`, which was read as
  // `asRead`. False when it may not be replaced: it cannot be opened for
  // writing, it is not that file any more, or neither a temporary file nor a
  // direct write is possible. Nothing is changed then.
  bool Prepare(const std::string& name, const FileIdentity& asRead);
  // Puts the text in place. False when the file is no longer the one that
  // was read or could not be replaced: it is then left as it is. A write
  // the system refuses throws FatalFileError naming the file, never the
  // temporary one.
  bool Commit(std::string_view text);

  // The file that is replaced, its symbolic links resolved.
  const std::string& Target() const { return target_; }

 private:
  bool StillTheFileRead() const;
  bool WriteDirectly(std::string_view text);

  std::string name_, target_;
  FileIdentity asRead_;
  int targetFd_ = -1;
  TemporaryFile temp_;
};

}  // namespace quorlin
