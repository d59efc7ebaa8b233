// Directories of a walk read ahead by helper threads. The walk itself stays
// on one thread and in its order (byte order of the names at each level,
// depth first); the helpers only read and inspect the directories it is
// about to enter, so that it finds each one ready instead of waiting on the
// system for every entry.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_tree.h"

namespace quorlin {

struct DirectoryEntry {
  std::string Name;
  PathStatus Status;
};

// Which entries of a listing the walk will enter: asked on any thread.
using EntersTest = std::function<bool(const std::string& path, const DirectoryEntry& entry)>;

// One directory: its entries, or why it could not be read.
struct Listing {
  Listing(std::string path, const EntersTest* enters) : Path(std::move(path)), Enters(enters) {}
  std::string Path;
  const EntersTest* Enters;  // null: nothing below is read ahead
  bool Read = false;
  int Error = 0;  // errno when not read
  std::vector<DirectoryEntry> Entries;  // in byte order of the names
  // For each entry, the listing read ahead for it, or null.
  std::vector<std::unique_ptr<Listing>> Below;
  std::atomic<int> State{0};  // queued, being read, done
};

// The path of `name` in `directory`.
std::string JoinName(const std::string& directory, const std::string& name);

// Reads the directory: names in byte order, each inspected through the open
// directory (by the directory's path and the name where the joined path is
// too long for the system).
void ReadListing(Listing& listing);

class DirectoryReadAhead {
 public:
  // With no helpers every listing is read when it is taken. The helpers
  // start with the first directory that has one below it: a run of named
  // files, or of flat directories, makes no thread.
  explicit DirectoryReadAhead(unsigned helpers) : helpers_(helpers) {}
  ~DirectoryReadAhead();  // unread listings stay unread
  DirectoryReadAhead(const DirectoryReadAhead&) = delete;
  DirectoryReadAhead& operator=(const DirectoryReadAhead&) = delete;

  bool Helps() const { return helpers_ > 0; }
  // The listing read: by this thread unless a helper has begun it. Then
  // the directories below it that its test enters are queued for the
  // helpers. A listing must outlive this object.
  Listing& Take(Listing& listing);

 private:
  // True when it queued directories below.
  bool Fill(Listing& listing);
  void Help();
  const unsigned helpers_;
  bool started_ = false;  // the helpers asked for (by the walk's thread)
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<Listing*> queued_;  // the next to read on top
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quorlin
