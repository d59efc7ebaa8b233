// The directory a named file is in, opened once. Every later step on the
// file (its open, the temporary file beside it, the checks, the rename, a
// removal) goes through this descriptor, so a directory of the path that is
// swapped for a link meanwhile changes nothing: the path is resolved once.
//
// The walk opens one component at a time without following links, and
// follows a link itself only where the kernel's protected-links rule would:
// not a link in a sticky directory that others may write, unless it belongs
// to this user or to the directory's owner. So a user who can write a
// shared directory cannot lead a run through it into a directory of
// someone else's choosing, whatever the system's setting.
#pragma once

#include <string>

namespace quorlin {

class ParentDirectory {
 public:
  ParentDirectory() = default;
  ~ParentDirectory();
  ParentDirectory(const ParentDirectory&) = delete;
  ParentDirectory& operator=(const ParentDirectory&) = delete;

  // Opens the directory that holds `name`'s last component. A last
  // component that is a link is followed as far as it leads to a regular
  // file or to nothing (the file it names is then the one in a directory);
  // a link to a device, a pipe or a directory stays the leaf, with
  // LeafFollows set. False, with errno, when a component cannot be walked
  // (ELOOP for more than 40 links, EACCES for a link the rule refuses).
  bool Open(const std::string& name);
  // Open for the next of many names: where `name` lies in the directory of
  // the name before, by the same path, and no link lay on that path, the
  // directory already open is kept (the path was resolved once for both).
  // `plainLeaf`: the name was seen to be no link, so it is not asked again;
  // one made a link since is refused by the opens (O_NOFOLLOW), not followed.
  bool OpenNext(const std::string& name, bool plainLeaf = false);
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The file's name in the directory: never empty, never with a '/'.
  const std::string& Leaf() const { return leaf_; }
  // The leaf is a link that an open must follow (see Open).
  bool LeafFollows() const { return leafFollows_; }
  // O_NOFOLLOW unless the leaf is to be followed.
  int LeafOpenFlags() const;
  // The name as it was given, for messages.
  const std::string& Name() const { return name_; }
  // Opens the leaf in the directory (O_CLOEXEC and LeafOpenFlags added);
  // -1 with errno.
  int OpenLeaf(int flags, unsigned mode = 0) const;
  // The leaf is this file now.
  bool LeafIs(unsigned long long device, unsigned long long inode) const;
  // The directory's file system has no step at a close that could fail
  // (tmpfs, ext2/3/4, xfs, btrfs): a write's error comes from the write.
  // Asked once for the directory held.
  bool CloseCannotFail() const;
  void Close();

 private:
  int fd_ = -1;
  std::string leaf_, name_;
  bool leafFollows_ = false;
  bool direct_ = false;  // opened with no link on the directory's path
  mutable int closeCannotFail_ = -1;  // not yet asked
};

}  // namespace quorlin
