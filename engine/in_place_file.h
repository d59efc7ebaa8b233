// Writing a file's new contents over the file that was read, the in-place
// run's last step, kept beside BufferedFile so that the rules and the scanner
// make no system calls. Any caller that read a file and holds its new text
// (the engine's Run, a runner of many files) replaces it the same way:
//
//   ParentDirectory dir;  dir.Open(name);             // the path, resolved once
//   BufferedFile input;   input.Adopt(dir.OpenLeaf(O_RDONLY | O_NONBLOCK), name, ReadMode);
//   ... read it all ...
//   InPlaceFile place(dir);
//   if (!place.Prepare(input.Identity, input.Handle)) ...   // may not be replaced
//   ... format into a string ...
//   switch (place.Commit(text, original)) ...
//
// The directory may be writable by others and the process may be killed at
// any instant:
// - every step goes through the directory's descriptor: a directory of the
//   path swapped for a link meanwhile leads nowhere else;
// - the text goes into a temporary file beside the target, written only
//   through the descriptor its open gave; it takes the target's owner, group,
//   mode and extended attributes (ACLs among them), or it is not used;
// - the temporary file is registered with the pending files, so an ending
//   signal removes it;
// - the names are exchanged, not renamed over, and only a file that is still
//   the one read (device, inode, size, modification and change times) is
//   replaced. After the exchange the old file is checked once more through
//   the descriptor it was read from: an edit that came in between is undone
//   by exchanging back, so the edited text stays;
// - where the directory cannot take the temporary file, or the copy could not
//   be the file (another owner, an attribute this process may not set), the
//   file is written directly: its new size is reserved first, and a write
//   that fails anyway puts the old bytes back.
// A hard link is replaced by a new file: its other names keep the old text.
#pragma once
#include <string>
#include <string_view>

#include "engine/buffered_file.h"
#include "platform/parent_directory.h"
#include "platform/temporary_file.h"

namespace quorlin {

enum class PlaceOutcome : uint8_t {
  Placed,
  FileChanged,     // edited or replaced meanwhile: left as it was
  FileGone,        // removed meanwhile: not made again
  TemporaryTaken,  // something else was put on the temporary name: nothing replaced
  Restored,        // something else was moved in; the text read was put back
  NotRestored,     // the same, and the text read could not be put back
  NotReplaced,     // the system refused the exchange (Reason())
};

class InPlaceFile {
 public:
  // `directory` holds the file and outlives this.
  explicit InPlaceFile(const ParentDirectory& directory) : dir_(directory) {}
  ~InPlaceFile();  // removes a temporary file that was not put in place
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  // Readies the replacement of the regular file the directory's leaf names,
  // which was read as `asRead` through the descriptor `reader`: kept open
  // here in a copy of its own, or, `owned`, taken itself (and closed on
  // failure too). False when it may not be replaced: it cannot be opened
  // for writing, it is not that file any more, or neither a temporary file
  // nor a direct write is possible. Nothing is changed then.
  bool Prepare(const FileIdentity& asRead, int reader, bool owned = false);
  // Puts the text in place. A write the system refuses throws FatalFileError
  // naming the file, never the temporary one; a direct write has then put
  // `original` (the bytes read) back.
  PlaceOutcome Commit(std::string_view text, std::string_view original);
  // The errno of NotReplaced.
  int Reason() const { return reason_; }

 private:
  bool StillTheFileRead(bool& gone) const;
  // `known`, where given, is a status of the reader's inode taken by name.
  bool ReaderUnchanged(std::string_view original, const struct stat* known = nullptr) const;
  bool NameHoldsTheFileRead(const std::string& name, struct stat& st) const;
  // Makes the temporary file: the target's copy in all but its text.
  bool MakeTemporary(TemporaryFile& temp, int like, const struct stat& st) const;
  PlaceOutcome Exchange(std::string_view text, std::string_view original);
  PlaceOutcome RenameInstead(std::string_view text, std::string_view original);
  bool PutBackTheTextRead();
  PlaceOutcome WriteDirectly(std::string_view text, std::string_view original);
  void CloseTarget();

  const ParentDirectory& dir_;
  FileIdentity asRead_;
  int targetFd_ = -1;
  int reader_ = -1;
  int reason_ = 0;
  TemporaryFile temp_;
};

}  // namespace quorlin
