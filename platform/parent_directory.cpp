#include "platform/parent_directory.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(SYS_openat2)
#include <linux/openat2.h>
#endif

#include <cerrno>
#include <climits>
#include <deque>

#include "platform/file_steps.h"

namespace quorlin {

namespace {

// As the kernel resolves a path.
constexpr int MaxLinks = 40;

// The components of a path, "" and "." left out, put before those still to walk.
void PushComponents(const std::string& path, std::deque<std::string>& parts) {
  std::deque<std::string> found;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") found.push_back(std::move(part));
    at = end + 1;
  }
  parts.insert(parts.begin(), found.begin(), found.end());
}

// The protected-links rule: in a sticky directory that everyone may write,
// only a link of this user or of the directory's owner is followed.
bool MayFollow(int directory, const struct stat& link) {
  struct stat dir {};
  if (::fstat(directory, &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

// The text of the link `name` in the directory.
bool LinkText(int directory, const std::string& name, std::string& text) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (n < 0) return false;
  if (n == 0 || n == static_cast<ssize_t>(sizeof buffer)) {
    errno = n == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  text.assign(buffer, static_cast<size_t>(n));
  return true;
}

int OpenRoot(bool absolute) { return ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

// The directory of a plain leaf in one call, where no link lies on the way
// and the directory may be read: what the walk below finds then, without a
// call for each component. -1 where the walk must decide (a link, no read
// access, a system without the call), the leaf's name in `leaf` otherwise.
// The last component of a name, false where it cannot be a leaf.
bool PlainLeaf(const std::string& name, std::string& leaf) {
  const size_t slash = name.rfind('/');
  leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  return !leaf.empty() && leaf != "." && leaf != "..";
}

// A leaf that is a link is the walk's to follow.
bool LeafIsLink(int directory, const std::string& leaf) {
  struct stat st {};
  return ::fstatat(directory, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

int OpenWithoutLinks(const std::string& name, std::string& leaf) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  if (!PlainLeaf(name, leaf)) return -1;
  const size_t slash = name.rfind('/');
  const std::string path = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const int fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
  if (fd < 0) return -1;
  if (LeafIsLink(fd, leaf)) {
    ::close(fd);
    return -1;
  }
  return fd;
#else
  (void)name;
  (void)leaf;
  return -1;
#endif
}

}  // namespace

ParentDirectory::~ParentDirectory() { Close(); }

void ParentDirectory::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  leaf_.clear();
  name_.clear();
  leafFollows_ = false;
  direct_ = false;
  closeCannotFail_ = -1;
}

bool ParentDirectory::CloseCannotFail() const {
  if (closeCannotFail_ < 0) {
    struct statfs fs {};
    if (fd_ < 0 || ::fstatfs(fd_, &fs) != 0) return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    closeCannotFail_ = type == TMPFS_MAGIC || type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC ||
                       type == BTRFS_SUPER_MAGIC;
  }
  return closeCannotFail_ == 1;
}

int ParentDirectory::LeafOpenFlags() const { return leafFollows_ ? 0 : O_NOFOLLOW; }

int ParentDirectory::OpenLeaf(int flags, unsigned mode) const {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  return ::openat(fd_, leaf_.c_str(), flags | LeafOpenFlags() | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool ParentDirectory::LeafIs(unsigned long long device, unsigned long long inode) const {
  struct stat st {};
  return fd_ >= 0 && ::fstatat(fd_, leaf_.c_str(), &st, leafFollows_ ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
         st.st_dev == device && st.st_ino == inode;
}

bool ParentDirectory::OpenNext(const std::string& name, bool plainLeaf) {
  const size_t slash = name.rfind('/');
  std::string leaf;
  if (!direct_ || fd_ < 0 || slash != name_.rfind('/') || name.compare(0, slash + 1, name_, 0, slash + 1) != 0 ||
      !PlainLeaf(name, leaf)) {
    return Open(name);
  }
  AtFileStep(FileStep::WalkStarted);
  if (!plainLeaf && LeafIsLink(fd_, leaf)) return Open(name);
  leaf_ = std::move(leaf);
  name_ = name;
  AtFileStep(FileStep::DirectoryOpened);
  return true;
}

bool ParentDirectory::Open(const std::string& name) {
  Close();
  if (name.empty()) {
    errno = ENOENT;
    return false;
  }
  AtFileStep(FileStep::WalkStarted);
  {
    std::string leaf;
    const int direct = OpenWithoutLinks(name, leaf);
    if (direct >= 0) {
      fd_ = direct;
      leaf_ = std::move(leaf);
      name_ = name;
      direct_ = true;
      AtFileStep(FileStep::DirectoryOpened);
      return true;
    }
  }
  std::deque<std::string> parts;
  PushComponents(name, parts);
  int dir = OpenRoot(name[0] == '/');
  if (dir < 0) return false;
  // The one descriptor that is not yet ours on every way out.
  struct Held {
    int& fd;
    ~Held() {
      if (fd >= 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
      }
    }
  } held{dir};
  const auto fail = [](int error) {
    errno = error;
    return false;
  };
  const auto enter = [&](int next) {
    ::close(dir);
    dir = next;
  };
  const auto followLink = [&](const std::string& part, const struct stat& link, int& links) {
    if (!MayFollow(dir, link)) return fail(EACCES);
    if (++links > MaxLinks) return fail(ELOOP);
    std::string text;
    if (!LinkText(dir, part, text)) return false;
    if (text[0] == '/') {
      const int root = OpenRoot(true);
      if (root < 0) return false;
      enter(root);
    }
    PushComponents(text, parts);
    return true;
  };
  int links = 0;
  std::string leaf = ".";
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    struct stat st {};
    if (!parts.empty()) {
      // A directory on the way: entered only if it is one, never through a link.
      const int next = ::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next >= 0) {
        enter(next);
        continue;
      }
      const int error = errno;
      if (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return fail(error);
      // What the link names comes before the rest of the path.
      if (!followLink(part, st, links)) return false;
      if (parts.empty()) leaf = ".";
      continue;
    }
    if (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      struct stat target {};
      if (::fstatat(dir, part.c_str(), &target, 0) == 0 && !S_ISREG(target.st_mode)) {
        // A device, a pipe or a directory: opened through the link, never replaced.
        if (!MayFollow(dir, st)) return fail(EACCES);
        leaf = part;
        leafFollows_ = true;
        break;
      }
      if (!followLink(part, st, links)) return false;
      if (parts.empty()) {
        // The link named a directory ("x -> sub/.."): its "." is the leaf.
        leaf = ".";
        break;
      }
      continue;
    }
    leaf = part;
  }
  if (leaf == "..") {
    // The leaf is always a name in the directory, so ".." is entered.
    const int next = ::openat(dir, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) return false;
    enter(next);
    leaf = ".";
  }
  // Read access where the directory allows it, so that it can be flushed;
  // a directory that may only be searched keeps its path descriptor.
  const int readable = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable >= 0) enter(readable);
  fd_ = dir;
  dir = -1;
  leaf_ = std::move(leaf);
  name_ = name;
  AtFileStep(FileStep::DirectoryOpened);
  return true;
}

}  // namespace quorlin
