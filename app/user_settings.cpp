/*
 * Keeps the two settings blocks in one fixed-size file under the user's configuration directory.
 * Reading accepts the file only if its length and magic both match. Writing fills a temporary file
 * in the same directory and renames it over the old one, so a reader finds either the old contents
 * or the new, not a mixture.
 */
#include "app/user_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor_io.h"
#include "platform/parent_directory.h"
#include "platform/temporary_file.h"

namespace quorlin {

namespace {

// A magic, then the two blocks as the program file holds them.
constexpr char Magic[8] = {'Q', 'R', 'L', 'S', 'E', 'T', '1', '\n'};
constexpr size_t FileSize = sizeof Magic + SettingsBlockSize + ExtraBlockSize;

}  // namespace

std::string UserSettingsDirectory() {
  // A relative or empty value is passed over, so the path never depends on the current directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quorlin";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.config/quorlin";
  return {};
}

std::string UserSettingsPath() {
  const std::string directory = UserSettingsDirectory();
  return directory.empty() ? std::string() : directory + "/saved-options";
}

bool ReadUserSettings(SettingsBlock& block, ExtraSettingsBlock& extra) {
  const std::string path = UserSettingsPath();
  if (path.empty()) return false;
  // O_NOFOLLOW refuses a link as the last name, and O_NONBLOCK keeps a FIFO from holding the open
  // until a writer comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // The spare byte reveals a longer file: the read then returns FileSize + 1 and the length test
  // fails.
  char bytes[FileSize + 1];
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, bytes, sizeof bytes);
  ::close(fd);
  if (n != static_cast<ssize_t>(FileSize) || std::memcmp(bytes, Magic, sizeof Magic) != 0) return false;
  // Copied only after every check, so a false return leaves the caller's blocks untouched.
  std::memcpy(block.Bytes, bytes + sizeof Magic, SettingsBlockSize);
  std::memcpy(extra.Bytes, bytes + sizeof Magic + SettingsBlockSize, ExtraBlockSize);
  return true;
}

bool WriteUserSettings(const SettingsBlock& block, const ExtraSettingsBlock& extra) {
  const std::string path = UserSettingsPath();
  if (path.empty()) return errno = ENOENT, false;
  // The directories, private to the user where they are made.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    // Each prefix that ends before a slash is made in turn, parents first; the file name has no
    // slash after it and is not made a directory.
    const std::string directory = path.substr(0, slash);
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  ParentDirectory dir;
  if (!dir.Open(path)) return false;
  std::string bytes(Magic, sizeof Magic);
  bytes.append(reinterpret_cast<const char*>(block.Bytes), SettingsBlockSize);
  bytes.append(reinterpret_cast<const char*>(extra.Bytes), ExtraBlockSize);
  TemporaryFile file;
  if (!file.Create(dir.Fd(), ".quorlin-")) return false;
  // Synced before the rename, so that the name does not come to stand for data not yet on disk.
  if (!WriteAll(file.Fd(), bytes) || ::fsync(file.Fd()) != 0 || !file.Close()) {
    // Kept because the cleanup may change errno, which the caller reads for the reason.
    const int error = errno;
    file.Remove();
    return errno = error, false;
  }
  // Never over what is not a file of its own (a link, a directory).
  struct stat st;
  if (::fstatat(dir.Fd(), dir.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    file.Remove();
    return errno = EEXIST, false;
  }
  if (!file.RenameOver(dir.Name())) {
    const int error = errno;
    file.Remove();
    return errno = error, false;
  }
  return true;
}

}  // namespace quorlin
