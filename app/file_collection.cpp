#include "app/file_collection.h"
#include "engine/system_reason.h"

#include <algorithm>
#include <fnmatch.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <utility>

#include "app/directory_read_ahead.h"
#include "platform/cp437.h"
#include "platform/file_tree.h"
#include "platform/outside_text.h"

namespace quorlin {

namespace {

using Identity = std::pair<uint64_t, uint64_t>;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

bool WithinTree(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string FinalName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The rules of the walk below the named directory `tree` leave the path out.
bool Excluded(const WalkRules& rules, const std::string& tree, const std::string& path, const std::string& name) {
  if (rules.Exclude.empty()) return false;
  const std::string below = path.substr(std::min(path.size(), tree.size() + 1));
  return std::any_of(rules.Exclude.begin(), rules.Exclude.end(), [&](const std::string& glob) {
    const bool anyDepth = glob.find('/') == std::string::npos;
    return ::fnmatch(glob.c_str(), (anyDepth ? name : below).c_str(), 0) == 0;
  });
}

class Collector {
 public:
  Collector(const PathNames& paths)
      : followLinks_(paths.FollowLinks),
        rulesFor_(paths.RulesFor),
        entered_(paths.Entered),
        readAhead_(paths.ReadAhead) {}

  std::vector<BatchItem> Items;

  void TakeParameter(const std::string& name) {
    const PathStatus status = InspectPath(name);
    if (status.Kind == PathKind::File) {
      TakeFile(name, status);
    } else if (status.Kind == PathKind::Directory) {
      // Named twice, or by two names: its files are all in.
      if (!directories_.insert({status.Device, status.Inode}).second) return;
      treeName_ = name;
      tree_.clear();
      rules_ = rulesFor_ ? rulesFor_(name) : WalkRules{};
      if (readAhead_.Helps()) {
        // The helpers enter what the walk enters; they keep this tree's
        // rules while they may still read below it.
        const auto& rules = trees_.emplace_back(std::make_unique<WalkRules>(rules_));
        enters_.emplace_back([name, rules = rules.get()](const std::string& path, const DirectoryEntry& e) {
          return e.Status.Kind == PathKind::Directory && !e.Status.Link && e.Name[0] != '.' &&
                 path.size() < PATH_MAX && !Excluded(*rules, name, path, e.Name);
        });
      }
      const size_t before = filesMet_;
      Walk(name, {status.Device, status.Inode}, nullptr, nullptr);
      // A directory that holds nothing to format is no silent success.
      if (filesMet_ == before) Error(name, "nessun sorgente Pascal (.pas, .pp, .inc, .dpr, .lpr) nella cartella");
    } else if (failedNames_.insert(name).second) {
      Error(name, KindReason(status));
    }
  }

 private:
  void Error(const std::string& name, const std::string& reason) {
    Items.push_back({name, Cp437TextToUtf8(reason)});
  }

  void Note(const std::string& name, const std::string& why, const std::string& target = {}) {
    Items.push_back({name, Cp437TextToUtf8(why) + OutsideTextToUtf8(target), true});
  }

  void TakeFile(const std::string& name, const PathStatus& status) {
    ++filesMet_;
    if (files_.insert({status.Device, status.Inode}).second) Items.push_back({name, {}, false, !status.Link});
  }

  // A link met in the walk stays inside the named directory and, to a file,
  // leads to a source name; false, with its line given, when not followed.
  bool MayFollow(const std::string& path, bool toFile) {
    if (followLinks_) return true;
    std::string target;
    int error = 0;
    if ((tree_.empty() && !ResolvePath(treeName_, tree_, error)) || !ResolvePath(path, target, error)) {
      Error(path, "collegamento simbolico non risolto (" + SystemErrorReason(error) + ")");
    } else if (!WithinTree(target, tree_)) {
      Note(path, "collegamento non seguito: porta fuori dalla cartella, a ", target);
    } else if (toFile && !IsSource(FinalName(target))) {
      Note(path, "collegamento non seguito: porta a un file che non ha il nome di un sorgente Pascal, ", target);
    } else {
      return true;
    }
    return false;
  }

  void TakeDirectoryEntry(const std::string& parent, const std::string& path, const PathStatus& status,
                          Listing* ahead) {
    const Identity id{status.Device, status.Inode};
    if (status.Link && !MayFollow(path, false)) return;
    if (std::find(open_.begin(), open_.end(), id) != open_.end()) {
      Note(path, "ciclo non seguito: porta a una cartella che lo contiene");
    } else if (directories_.insert(id).second) {
      Walk(path, id, ahead, &parent);
    } else if (status.Link) {
      Note(path, "collegamento non seguito: porta a una cartella gi\x85 percorsa");
    }
  }

  // `ahead`: the directory's listing, queued for the helpers; `parent`: the
  // directory it was met in, none for a named one.
  void Walk(const std::string& name, const Identity& id, Listing* ahead, const std::string* parent) {
    std::unique_ptr<Listing> own;
    if (!ahead) {
      // A named directory, or one a link leads to: the helpers read below
      // it from here.
      own = std::make_unique<Listing>(name, readAhead_.Helps() ? &enters_.back() : nullptr);
      ahead = own.get();
    }
    const Listing& listing = readAhead_.Take(*ahead);
    // What is below it may still be read: kept to the end.
    if (own && readAhead_.Helps()) listings_.push_back(std::move(own));
    if (!listing.Read) {
      Error(name, "cartella non leggibile (" + SystemErrorReason(listing.Error) + ")");
      return;
    }
    if (parent && entered_) entered_(name, *parent, listing.Entries);
    open_.push_back(id);
    for (size_t i = 0; i < listing.Entries.size(); ++i) {
      const std::string& entry = listing.Entries[i].Name;
      const PathStatus& s = listing.Entries[i].Status;
      const std::string path = JoinName(name, entry);
      const bool tooLong = path.size() >= PATH_MAX;
      if (Excluded(rules_, treeName_, path, entry)) continue;
      if (s.Kind == PathKind::Directory) {
        if (entry[0] == '.') continue;
        if (tooLong) {
          Error(path, "cartella non percorsa: il suo percorso \x8A pi\x97 lungo di quanto il sistema accetti");
        } else {
          TakeDirectoryEntry(name, path, s, listing.Below.empty() ? nullptr : listing.Below[i].get());
        }
      } else if (s.Kind == PathKind::Missing) {
        // Gone since the directory was read.
      } else if (s.Kind == PathKind::Failed) {
        // Whatever it is, it may be a directory of sources.
        Error(path, KindReason(s));
      } else if (!IsSource(entry)) {
        // Not a source.
      } else if (tooLong) {
        Error(path, "file non letto: il suo percorso \x8A pi\x97 lungo di quanto il sistema accetti");
      } else if (s.Kind == PathKind::File) {
        if (!s.Link || MayFollow(path, true)) TakeFile(path, s);
      } else {
        Error(path, KindReason(s));
      }
    }
    open_.pop_back();
  }

  bool IsSource(const std::string& name) const {
    if (rules_.Extensions.empty()) return IsPascalSourceName(name);
    return std::any_of(rules_.Extensions.begin(), rules_.Extensions.end(), [&](const std::string& glob) {
      return ::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
  }

  const bool followLinks_;
  const std::function<WalkRules(const std::string&)> rulesFor_;
  const decltype(PathNames::Entered) entered_;
  WalkRules rules_;  // of the named directory being walked
  std::string treeName_;  // the named directory being walked
  std::string tree_;      // it resolved, once a link asks
  std::set<Identity> files_, directories_;
  std::vector<Identity> open_;  // the directories being walked, outermost first
  std::set<std::string> failedNames_;
  // Source files met, taken or already taken by another name.
  size_t filesMet_ = 0;
  // What the helpers read by: alive until they have stopped.
  std::deque<std::unique_ptr<WalkRules>> trees_;
  std::deque<EntersTest> enters_;
  std::vector<std::unique_ptr<Listing>> listings_;
  DirectoryReadAhead readAhead_;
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

std::vector<BatchItem> CollectFiles(const PathNames& paths) {
  Collector collector(paths);
  for (const std::string& name : paths.Names) collector.TakeParameter(name);
  return std::move(collector.Items);
}

std::string SystemErrorReason(int error) { return SystemReason(error); }

}  // namespace quorlin
