/*
 * Tunes the allocator's trimming and reads the resident size from /proc.
 */
#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include "host/memory.h"

namespace ordeline {

// Free memory at the top of the heap is kept up to 16 MiB (16 << 20).
void keepFreedMemory() { mallopt(M_TRIM_THRESHOLD, 16 << 20); }

std::uint64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  // Both are counted in pages, and stay 0 when the file cannot be read.
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace ordeline
