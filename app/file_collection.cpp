/*
 * Expands the names of a command line into one flat list of files, walking directories depth
 * first. Files and directories are known by device and inode, not by name, so one reached along
 * several paths is taken once, under the first name met. A name that cannot be used becomes an
 * item with an error text at its place in the list, and the walk goes on. The extension filter
 * applies only to what a directory holds; a file named directly is taken whatever its extension.
 */
#include "app/file_collection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/cp437.h"
#include "platform/file_tree.h"

namespace quorlin {

namespace {

using Identity = std::pair<uint64_t, uint64_t>;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string JoinName(const std::string& directory, const std::string& name) {
  // "src/" and "a.pas" give "src/a.pas", without a second slash.
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string KindReason(const PathStatus& status) {
  switch (status.Kind) {
    case PathKind::Other: return "non \x8A un file regolare n\x82 una cartella";
    case PathKind::DanglingLink: return "collegamento simbolico a un file inesistente";
    case PathKind::LinkLoop: return "ciclo di collegamenti simbolici";
    // Callers have dealt with files and directories already, so what is left is described by its
    // system error.
    default: return SystemErrorReason(status.Error);
  }
}

// Holds the list and what has been seen so far. One Collector must serve all the names of a run,
// or duplicates between them would be missed.
class Collector {
 public:
  std::vector<BatchItem> Items;

  void TakeParameter(const std::string& name) {
    const PathStatus status = InspectPath(name);
    if (status.Kind == PathKind::File) {
      TakeFile(name, status);
    } else if (status.Kind == PathKind::Directory) {
      TakeDirectory(name, status);
    } else if (failedNames_.insert(name).second) {
      Items.push_back({name, Cp437TextToUtf8(KindReason(status))});
    }
  }

 private:
  void TakeFile(const std::string& name, const PathStatus& status) {
    if (files_.insert({status.Device, status.Inode}).second) Items.push_back({name, {}});
  }

  void TakeDirectory(const std::string& name, const PathStatus& status) {
    const Identity id{status.Device, status.Inode};
    // Tested before directories_, which contains the open directories too: a link from a/b back to
    // a would otherwise be passed over in silence instead of being reported as a loop.
    if (std::find(open_.begin(), open_.end(), id) != open_.end()) {
      Items.push_back({name, Cp437TextToUtf8("ciclo di collegamenti simbolici")});
      return;
    }
    // Named twice, or reached again through a link: its files are all in.
    if (!directories_.insert(id).second) return;
    std::vector<std::string> entries;
    int error = 0;
    if (!ReadDirectoryNames(name, entries, error)) {
      Items.push_back({name, Cp437TextToUtf8("cartella non leggibile (" + SystemErrorReason(error) + ")")});
      return;
    }
    // Sorted by bytes, so the list does not depend on the order in which the directory yields its
    // entries.
    std::sort(entries.begin(), entries.end());
    // Pushed only after the last early return, so each push is matched by the pop at the end.
    open_.push_back(id);
    for (const std::string& entry : entries) {
      const std::string path = JoinName(name, entry);
      const PathStatus s = InspectPath(path);
      if (s.Kind == PathKind::Directory) {
        // Directories with a leading dot are skipped inside a walk, but one named as a parameter
        // is still taken.
        if (entry[0] != '.') TakeDirectory(path, s);
      } else if (!IsPascalSourceName(entry) || s.Kind == PathKind::Missing) {
        // Not a source, or gone since the directory was read.
      } else if (s.Kind == PathKind::File) {
        TakeFile(path, s);
      } else {
        Items.push_back({path, Cp437TextToUtf8(KindReason(s))});
      }
    }
    open_.pop_back();
  }

  std::set<Identity> files_, directories_;
  std::vector<Identity> open_;  // the directories being walked, outermost first
  std::set<std::string> failedNames_;
};

}  // namespace

bool IsPascalSourceName(std::string_view name) {
  const size_t dot = name.rfind('.');
  // A dot in first place marks a hidden name, not an extension: ".pas" is no source, while
  // "a.b.PAS" is one by its last dot.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string ext;
  for (char c : name.substr(dot + 1)) ext += LowerAscii(c);
  return ext == "pas" || ext == "pp" || ext == "inc" || ext == "dpr" || ext == "lpr";
}

std::vector<BatchItem> CollectFiles(const std::vector<std::string>& names) {
  Collector collector;
  for (const std::string& name : names) collector.TakeParameter(name);
  // A member of a local object is not moved on return by itself; without std::move the list would
  // be copied.
  return std::move(collector.Items);
}

std::string SystemErrorReason(int error) {
  switch (error) {
    case ENOENT: return "file o cartella inesistente";
    case EACCES:
    case EPERM: return "permesso negato";
    case ENOTDIR: return "una parte del percorso non \x8A una cartella";
    case ENAMETOOLONG: return "nome troppo lungo";
    case ELOOP: return "ciclo di collegamenti simbolici";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case EIO: return "errore di lettura del disco";
    default: return "errore di sistema " + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

}  // namespace quorlin
