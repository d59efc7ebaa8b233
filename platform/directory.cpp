/*
 * Reads directories, works out absolute paths and matches DOS wildcards. Listing classifies each
 * entry through KindOf and keeps its bytes beside its cell form, while FullPath works on text
 * alone apart from asking for the current directory. MatchesMask settles the DOS rules about
 * extensions first and leaves the matching of characters to Glob.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_names.h"

namespace quorlin {

namespace {

EntryKind KindOf(int directoryFd, const char* name, unsigned char type) {
  if (type == DT_DIR) return EntryKind::Directory;
  if (type == DT_REG) return EntryKind::File;
  // Links, and entries whose type the file system does not report, need a stat that follows links;
  // the other types are settled already.
  if (type != DT_LNK && type != DT_UNKNOWN) return EntryKind::Other;
  struct stat st;
  if (fstatat(directoryFd, name, &st, 0) != 0) return EntryKind::Other;   // a dangling link
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Glob(std::string_view mask, std::string_view name) {
  // Iterative match with one backtrack point: linear enough for names.
  size_t m = 0, n = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it: "*ab"
      // on "aab" fails at the second "a", retries from there and succeeds.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (!dir) return false;
  const int fd = dirfd(dir);
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, and KindOf
    // may have left it set.
    errno = 0;
    const dirent* e = readdir(dir);
    if (!e) break;
    entries.push_back({e->d_name, KindOf(fd, e->d_name, e->d_type), NameToCells(e->d_name)});
  }
  // Taken before closedir, which may change errno.
  const bool complete = errno == 0;
  closedir(dir);
  if (!complete) entries.clear();
  return complete;
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool ChangeDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

std::string FullPath(std::string_view name) {
  std::string whole;
  if (name.empty() || name.front() != '/') {
    whole = CurrentDirectory();
    if (whole.empty()) return std::string(name);
    whole += '/';
  }
  whole += name;
  // The parts are views into whole, which must stay unchanged until result is built.
  std::vector<std::string_view> parts;
  std::string_view rest = whole;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root ".." is dropped, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

bool MatchesMask(std::string_view mask, std::string_view name) {
  if (mask.empty()) return false;
  const bool hasExtension = name.find('.') != std::string_view::npos;
  // "READ.*" takes "READ" by matching just "READ"; a name with a dot goes through the full mask
  // below.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && !hasExtension)
    return Glob(mask.substr(0, mask.size() - 2), name);
  if (mask.back() == '.') return !hasExtension && Glob(mask.substr(0, mask.size() - 1), name);
  return Glob(mask, name);
}

}  // namespace quorlin
