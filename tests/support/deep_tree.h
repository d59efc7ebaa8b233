// A chain of directories deeper than a path can name, made through
// directory descriptors since no path reaches its bottom.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorlin::testing {

// Directories of 200-letter names below root until a path passes PATH_MAX
// by a few levels, with source in a file named x.pas at the bottom. The
// directories' paths, outermost first.
inline std::vector<std::string> MakeDeepTree(const std::filesystem::path& root, const std::string& source) {
  const std::string name(200, 'd');
  std::vector<std::string> paths;
  std::string path = root.string();
  int fd = ::open(path.c_str(), O_DIRECTORY | O_CLOEXEC);
  while (fd >= 0 && path.size() < PATH_MAX + 3 * name.size()) {
    path += "/" + name;
    paths.push_back(path);
    const int below = ::mkdirat(fd, name.c_str(), 0755) == 0 ? ::openat(fd, name.c_str(), O_DIRECTORY | O_CLOEXEC) : -1;
    ::close(fd);
    fd = below;
  }
  if (fd < 0) return {};
  const int file = ::openat(fd, "x.pas", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const bool written = file >= 0 && ::write(file, source.data(), source.size()) == static_cast<ssize_t>(source.size());
  if (file >= 0) ::close(file);
  ::close(fd);
  return written ? paths : std::vector<std::string>{};
}

}  // namespace quorlin::testing
