// What the names of a run over many files stand for: the kind and identity
// of a path with symbolic links followed, and the names in a directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorlin {

enum class PathKind {
  File,          // a regular file
  Directory,
  Other,         // a device, a pipe, a socket
  Missing,       // nothing by that name
  DanglingLink,  // a symbolic link whose target does not exist
  LinkLoop,      // symbolic links that lead back to themselves
  Failed,        // the system refused to tell (Error says why)
};

struct PathStatus {
  PathKind Kind = PathKind::Failed;
  bool Link = false;  // the name itself is a symbolic link
  // The same file reached by two names has the same pair.
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int Error = 0;  // errno, for Missing and Failed
};

PathStatus InspectPath(const std::string& path);

// The same for a name in a directory, asked through the directory itself:
// it still answers where the joined path is longer than the system takes.
PathStatus InspectEntry(const std::string& directory, const std::string& name);

// The absolute path with every symbolic link resolved. False, with errno in
// error, when the system cannot resolve it.
bool ResolvePath(const std::string& path, std::string& resolved, int& error);

// The names in a directory, "." and ".." left out, in the order the system
// gives them. False, with errno in error, when it cannot be read whole.
// With `opened`, the directory stays open there for InspectIn (-1 after a
// failure); the caller closes it.
bool ReadDirectoryNames(const std::string& path, std::vector<std::string>& names, int& error,
                        int* opened = nullptr);

// InspectPath for the path of `name` in the open directory, asked through
// the directory: the path is not walked again for every entry.
PathStatus InspectIn(int directory, const std::string& name);

}  // namespace quorlin
