// The files a run over many names formats in place: plain files as named,
// directories expanded to the Pascal sources below them, each file once.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/directory_read_ahead.h"

namespace quorlin {

// One entry of the run, in the order it is reported: a file to format, a
// name that could not be taken (its error line is due at that place), or a
// name left out on purpose (a note line there, the exit code unaffected).
struct BatchItem {
  std::string Name;   // the parameter, or it joined with the path below it
  std::string Error;  // the reason or the note, as it is written out (UTF-8); empty for a file to format
  bool Note = false;
  // The walk found the file by a name that is no link.
  bool PlainLeaf = false;
};

// The names of a run, and how the walk below the named directories treats
// the symbolic links it meets.
// Which files a named directory's walk takes, from its quorlin.toml.
struct WalkRules {
  // Globs of the file names taken (any letter case); none: the source names below.
  std::vector<std::string> Extensions;
  // Globs of what is left out: with a "/", of the path below the named
  // directory; without, of a file's or directory's own name at any depth.
  std::vector<std::string> Exclude;
};

struct PathNames {
  std::vector<std::string> Names;
  // Links that lead out of the named directory, or to a file whose own name
  // is not a source name, are followed too; without it they are notes.
  bool FollowLinks = false;
  // The rules for a named directory; unset or empty: every source name.
  std::function<WalkRules(const std::string& directory)> RulesFor;
  // Threads that read the directories ahead of the walk; the walk and its
  // order stay the same.
  unsigned ReadAhead = 0;
  // Told of each directory the walk enters below a named one, with the
  // directory it was met in and its entries, before its files are taken.
  std::function<void(const std::string& directory, const std::string& parent,
                     const std::vector<DirectoryEntry>& entries)>
      Entered;
};

// .pas, .pp, .inc, .dpr and .lpr, in any letter case.
bool IsPascalSourceName(std::string_view name);

// Names are taken in the order given, links or not; a directory stands for
// every Pascal source below it, in byte order of the names at each level,
// hidden directories left out. A file reached twice (by any names) is taken
// at its first name only; a link to a directory already walked, or being
// walked, is a note.
std::vector<BatchItem> CollectFiles(const PathNames& paths);

// The reason for a system error code, CP437.
std::string SystemErrorReason(int error);

}  // namespace quorlin
