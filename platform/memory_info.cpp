/*
 * Looks for the kernel's own estimate in /proc/meminfo and falls back on free pages times page
 * size.
 */
#include "platform/memory_info.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace quorlin {

int64_t FreeMemoryBytes() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "MemAvailable:", 13) == 0) {
        if (std::sscanf(line + 13, "%lld", &kib) != 1) kib = -1;
        break;
      }
    }
    std::fclose(f);
    // kib is still -1 if the line was missing or held no number; the file counts in KiB, hence the
    // 1024.
    if (kib >= 0) return static_cast<int64_t>(kib) * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  return static_cast<int64_t>(pages) * pageSize;
}

}  // namespace quorlin
