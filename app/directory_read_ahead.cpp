#include "app/directory_read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <system_error>

namespace quorlin {

std::string JoinName(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

void ReadListing(Listing& listing) {
  std::vector<std::string> names;
  int fd = -1;
  listing.Read = ReadDirectoryNames(listing.Path, names, listing.Error, &fd);
  if (!listing.Read) return;
  const struct Opened {
    int fd;
    ~Opened() { ::close(fd); }
  } opened{fd};
  std::sort(names.begin(), names.end());
  listing.Entries.reserve(names.size());
  for (std::string& name : names) {
    // A path the system refuses as too long (PATH_MAX bytes with its end)
    // is one deeper than a path can name: what it is can still be asked.
    const bool tooLong = JoinName(listing.Path, name).size() >= PATH_MAX;
    PathStatus status = tooLong ? InspectEntry(listing.Path, name) : InspectIn(fd, name);
    listing.Entries.push_back({std::move(name), status});
  }
}

DirectoryReadAhead::~DirectoryReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  more_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool DirectoryReadAhead::Fill(Listing& listing) {
  ReadListing(listing);
  bool queued = false;
  if (Helps() && listing.Enters) {
    std::vector<Listing*> below;
    listing.Below.resize(listing.Entries.size());
    for (size_t i = 0; i < listing.Entries.size(); ++i) {
      const std::string path = JoinName(listing.Path, listing.Entries[i].Name);
      if (!(*listing.Enters)(path, listing.Entries[i])) continue;
      listing.Below[i] = std::make_unique<Listing>(path, listing.Enters);
      below.push_back(listing.Below[i].get());
    }
    if (!below.empty()) {
      queued = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The first entry on top: the helpers go the walk's way.
        queued_.insert(queued_.end(), below.rbegin(), below.rend());
      }
      if (below.size() == 1) {
        more_.notify_one();
      } else {
        more_.notify_all();
      }
    }
  }
  listing.State.store(2);
  listing.State.notify_all();
  return queued;
}

Listing& DirectoryReadAhead::Take(Listing& listing) {
  for (;;) {
    int now = 0;
    if (listing.State.compare_exchange_strong(now, 1)) {
      if (Fill(listing) && !started_) {
        started_ = true;
        try {
          while (threads_.size() < helpers_) threads_.emplace_back([this] { Help(); });
        } catch (const std::system_error&) {
          // Fewer helpers, or none: the walk reads what they do not.
        }
      }
      return listing;
    }
    if (now == 2) return listing;
    // A helper reads it; should it fail, it is queued again for this thread.
    listing.State.wait(now);
  }
}

void DirectoryReadAhead::Help() {
  for (;;) {
    Listing* next = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      more_.wait(lock, [&] { return ending_ || !queued_.empty(); });
      if (ending_) return;
      next = queued_.back();
      queued_.pop_back();
    }
    int queued = 0;
    if (!next->State.compare_exchange_strong(queued, 1)) continue;
    try {
      Fill(*next);
    } catch (const std::exception&) {
      // Out of memory, most likely: the walk reads it itself and meets the
      // failure where it is handled.
      next->Entries.clear();
      next->Below.clear();
      next->State.store(0);
      next->State.notify_all();
    }
  }
}

}  // namespace quorlin
