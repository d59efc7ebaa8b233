// A temporary file made beside the file it will replace: the in-place run's
// output and the settings save's copy. The directory may be writable by
// others and the process may be killed at any instant, so the file is
// written only through the descriptor mkostemp gave (its name is never
// opened again), it is held in the pending files from the moment it exists
// until it is renamed into place, and only a name that still leads to it is
// renamed or removed.
#pragma once

#include <sys/stat.h>

#include <string>

namespace quorlin {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Remove(); }  // unless it was renamed into place
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file from a pattern ending in "XXXXXX". False, with errno, when
  // the directory refuses it.
  bool Create(std::string pattern);
  // The file exists under its name and is ours to rename or remove.
  bool Held() const { return !path_.empty(); }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }

  // The owner and group of `of` where the system allows, then its mode; a
  // set-id bit is kept only with the owner or group it belongs to. False,
  // with errno, when the mode cannot be set.
  bool TakeOwnerAndMode(const struct stat& of);
  // False, with errno, when the system refuses the close.
  bool Close();
  // The name leads (a symbolic link not followed) to the file made.
  bool IsAt(const std::string& name) const;
  // False, with errno, and the file still held, when the rename is refused.
  bool RenameOver(const std::string& target);
  // Something else has the name now: it is not ours to remove.
  void Disown();
  // Closes the file and removes it.
  void Remove();

 private:
  int fd_ = -1;
  int slot_ = -1;
  std::string path_;
  bool made_ = false;  // device_ and inode_ are those of the file made
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace quorlin
