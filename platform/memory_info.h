// How much memory the program could still obtain, as the system reckons it.
#pragma once

#include <cstdint>

namespace quorlin {

// Bytes available for new allocations: MemAvailable of /proc/meminfo, or
// the free physical pages where that line is missing.
int64_t FreeMemoryBytes();

}  // namespace quorlin
