#include "platform/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

namespace {

// The names of the file's attributes, each ending in a zero byte; empty where
// the file system has none.
bool ListNames(int fd, std::string& names) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) {
        names.clear();
        return true;
      }
      return false;
    }
    names.resize(static_cast<size_t>(size));
    const ssize_t got = size ? ::flistxattr(fd, names.data(), names.size()) : 0;
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: again
  }
}

// ENODATA when the file has no such attribute.
bool ReadValue(int fd, const char* name, std::string& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = size ? ::fgetxattr(fd, name, value.data(), value.size()) : 0;
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

std::vector<std::string_view> Split(const std::string& names) {
  std::vector<std::string_view> list;
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find('\0', at);
    if (end == std::string::npos) break;
    if (end > at) list.emplace_back(names.data() + at, end - at);
    at = end + 1;
  }
  return list;
}

}  // namespace

bool CopyExtendedAttributes(int from, int to) {
  std::string fromNames, toNames, value, present;
  if (!ListNames(from, fromNames) || !ListNames(to, toNames)) return false;
  const std::vector<std::string_view> wanted = Split(fromNames);
  for (std::string_view name : Split(toNames)) {
    bool kept = false;
    for (std::string_view w : wanted) kept = kept || w == name;
    if (!kept && ::fremovexattr(to, std::string(name).c_str()) != 0 && errno != ENODATA) return false;
  }
  for (std::string_view view : wanted) {
    const std::string name(view);
    if (!ReadValue(from, name.c_str(), value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    // An equal value is left: a label the system gave both need not be
    // set by one who may not set it.
    if (ReadValue(to, name.c_str(), present) && present == value) continue;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace quorlin
