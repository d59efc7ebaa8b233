/*
 * Tells what a path is by asking the system about the name itself and then, for a symbolic link,
 * about its target. The Inspect functions differ in the directory the name is looked up from and
 * share InspectAt, which turns a failed call into a PathStatus through Refused. ReadDirectoryNames
 * can leave its descriptor open, so that InspectIn looks up the listed names through it.
 */
#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorlin {

namespace {

PathKind KindOfMode(mode_t mode) {
  return S_ISREG(mode) ? PathKind::File : S_ISDIR(mode) ? PathKind::Directory : PathKind::Other;
}

// What a refusal of the system says: ENOENT after the name itself was
// found means a link to nothing.
PathStatus Refused(int error, bool link) {
  PathStatus status;
  status.Link = link;
  status.Error = error;
  // The same ENOENT gives Missing from the first fstatat and DanglingLink from the second, as only
  // the second passes link as true.
  status.Kind = error == ENOENT ? (link ? PathKind::DanglingLink : PathKind::Missing)
                : error == ELOOP ? PathKind::LinkLoop
                                 : PathKind::Failed;
  return status;
}

PathStatus InspectAt(int directory, const char* name) {
  struct stat st;
  if (::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Refused(errno, false);
  const bool link = S_ISLNK(st.st_mode);
  if (link && ::fstatat(directory, name, &st, 0) != 0) return Refused(errno, true);
  PathStatus status;
  status.Link = link;
  status.Kind = KindOfMode(st.st_mode);
  status.Device = st.st_dev;
  status.Inode = st.st_ino;
  return status;
}

}  // namespace

PathStatus InspectPath(const std::string& path) { return InspectAt(AT_FDCWD, path.c_str()); }

PathStatus InspectIn(int directory, const std::string& name) { return InspectAt(directory, name.c_str()); }

PathStatus InspectEntry(const std::string& directory, const std::string& name) {
  // O_PATH needs no read permission on the directory, only search permission to look names up in
  // it.
  const int fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Refused(errno, false);
  const PathStatus status = InspectAt(fd, name.c_str());
  ::close(fd);
  return status;
}

bool ResolvePath(const std::string& path, std::string& resolved, int& error) {
  char* full = ::realpath(path.c_str(), nullptr);
  if (!full) {
    error = errno;
    return false;
  }
  resolved = full;
  ::free(full);
  return true;
}

bool ReadDirectoryNames(const std::string& path, std::vector<std::string>& names, int& error, int* opened) {
  names.clear();
  if (opened) *opened = -1;
  // Read through the descriptor that is then kept: no second descriptor
  // for the caller, no stream around it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  alignas(8) char buffer[32768];
  error = 0;
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      // Advanced before the name is tested, so that skipping a dot entry cannot loop on it.
      at += e->d_reclen;
      const char* n = e->d_name;
      // Only the two exact names go: ".git" fails at n[1] and "..." at n[2], so both are kept.
      if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
      names.emplace_back(n);
    }
  }
  // A failure after some batches drops the names already gathered, so a partial list is not taken
  // for the whole.
  if (error != 0) {
    names.clear();
    ::close(fd);
    return false;
  }
  if (opened) {
    *opened = fd;
  } else {
    ::close(fd);
  }
  return true;
}

}  // namespace quorlin
