// A fresh directory for one test, removed with all it holds: directories a
// test made unreadable or unwritable are opened up again first.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorlin::testing {

class TempDir {
 public:
  // Tests that run as another user want the directory open to all (0755).
  explicit TempDir(mode_t mode = 0700) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quorlin-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), mode) != 0)
      throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code walk, ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Each directory is opened up before the walk goes into it.
    for (auto e = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, walk);
         !walk && e != fs::recursive_directory_iterator(); e.increment(walk))
      if (e->symlink_status(ignored).type() == fs::file_type::directory)
        fs::permissions(e->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quorlin::testing
