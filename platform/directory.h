// Directory services: what DOS's find-first/find-next, get and change
// directory and name expansion gave the program, over POSIX.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

enum class EntryKind { Directory, File, Other };

struct DirectoryEntry {
  std::string Name;                    // the system's bytes, for opening
  EntryKind Kind = EntryKind::Other;   // symbolic links count as what they point to
  std::string Shown = {};              // the name in cells (NameToCells)
};

// Every entry of the directory, "." and ".." included, in the order the
// system returns them. False, with no entries, when it cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// The current directory as an absolute path; empty if the system cannot
// tell (it was removed, say).
std::string CurrentDirectory();
// False, leaving the current directory as it was, when it cannot be entered.
bool ChangeDirectory(const std::string& path);

// The name as an absolute path against the current directory, with "."
// and ".." parts and doubled slashes resolved by the letters of the name,
// as DOS expanded names.
std::string FullPath(std::string_view name);

// DOS wildcards, letter case ignored: "*" any run of characters, "?" any
// one. As with DOS, a mask ending in ".*" also takes names without an
// extension, and one ending in "." takes only those. Both in cells, so a
// "?" stands for one character of a UTF-8 name too.
bool MatchesMask(std::string_view mask, std::string_view name);

}  // namespace quorlin
