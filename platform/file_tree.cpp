/*
 * Asks the system what a path leads to and which names a directory holds, handing errors back as
 * errno values. InspectPath follows links first and looks at the link itself only when nothing is
 * found.
 */
#include "platform/file_tree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorlin {

PathStatus InspectPath(const std::string& path) {
  PathStatus status;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    status.Kind = S_ISREG(st.st_mode) ? PathKind::File : S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::Other;
    status.Device = st.st_dev;
    status.Inode = st.st_ino;
    return status;
  }
  // Saved now because the lstat below may overwrite errno.
  status.Error = errno;
  if (status.Error == ELOOP) {
    status.Kind = PathKind::LinkLoop;
  } else if (status.Error == ENOENT) {
    // The name itself may exist as a link to nothing.
    status.Kind = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? PathKind::DanglingLink : PathKind::Missing;
  } else {
    status.Kind = PathKind::Failed;
  }
  return status;
}

bool ReadDirectoryNames(const std::string& path, std::vector<std::string>& names, int& error) {
  names.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    error = errno;
    return false;
  }
  for (;;) {
    // Cleared before each read: a null result means the end or a failure, and errno alone decides
    // which.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) break;
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.emplace_back(n);
  }
  // Kept before closedir can change it.
  error = errno;
  ::closedir(dir);
  if (error != 0) names.clear();
  return error == 0;
}

}  // namespace quorlin
