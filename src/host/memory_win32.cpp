#include <windows.h>
#include <psapi.h>

#include "host/memory.h"

namespace ordeline {

// The Windows heap keeps freed memory for the process as it is: there is
// nothing to ask of it.
void keepFreedMemory() {}

std::uint64_t residentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<std::uint64_t>(counters.WorkingSetSize);
}

}  // namespace ordeline
