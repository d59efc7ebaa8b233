// A temporary file made beside the file it will replace: the in-place run's
// output and the settings save's copy. The directory may be writable by
// others and the process may be killed at any instant, so the file is made
// in the directory's descriptor under a fresh random name (O_EXCL, never
// through a link) and written only through the descriptor the open gave;
// it is held in the pending files from the moment it exists until it is
// put in place, and only a name that still leads to it is renamed or removed.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace quorlin {

// The ending signals wait while one is alive: used around the steps that
// must happen together (a file made and registered, names exchanged and
// checked and the old one removed).
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t saved_;
  bool changed_ = false;
};

// Said by a watch that holds the ending signals blocked from before the
// process made any other thread until after it joined them all (each
// thread made meanwhile inherits the mask): EndSignalsHeld then has nothing
// to change and makes no call.
void NoteEndSignalsBlockedEverywhere(bool blocked);

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();  // removes the file unless it was put in place
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file in the open directory `directory` (which must stay open
  // while this is held), named `prefix` and six random letters, with the
  // permission bits `mode` (less the umask). False, with errno, when the
  // directory refuses it.
  bool Create(int directory, const std::string& prefix, mode_t mode = 0600);
  // The file exists under its name and is ours to rename or remove.
  bool Held() const { return !name_.empty(); }
  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }

  // The owner and group of `of`, then its mode; a set-id bit is kept only
  // with the owner or group it belongs to. False, with errno, when the mode
  // cannot be set, or (with `ownerRequired`) the owner or the group cannot
  // be had: the copy would not be the file.
  bool TakeOwnerAndMode(const struct stat& of, bool ownerRequired = true);
  // False, with errno, when the system refuses the close. A descriptor of
  // the file stays open until this object goes: a file that is open keeps
  // its inode, so no other file can take its number and pass IsAt.
  // `cannotFail`: the file system reports nothing at a close (its writes
  // fail at the write), so the descriptor written through is that one.
  bool Close(bool cannotFail = false);
  // `name` in the directory (a symbolic link not followed) is the file made.
  bool IsAt(const std::string& name) const;
  // False, with errno, and the file still held, when the rename is refused.
  bool RenameOver(const std::string& target);
  // Exchanges the file's name with `target`'s, both in the directory; the
  // name then holds what the target held, and is still this object's.
  // False, with errno (EINVAL where the system cannot exchange), when refused.
  bool ExchangeWith(const std::string& target);
  // Something else has the name now: it is not ours to remove.
  void Disown();
  // Closes the file and removes its name.
  void Remove();

 private:
  int fd_ = -1;
  int kept_ = -1;
  int directory_ = -1;
  int slot_ = -1;
  std::string name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // As made: TakeOwnerAndMode changes only what differs.
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t mode_ = 0;
};

}  // namespace quorlin
