#pragma once

// How the host's allocator treats the program's memory, and how much of
// it the process holds.

#include <cstdint>

namespace ordeline {

// Each area allocates and frees about the same memory as the last: it is
// kept rather than handed back to the host and faulted in again every time.
void keepFreedMemory();

// The process's resident memory now; 0 when the host cannot tell.
std::uint64_t residentBytes();

}  // namespace ordeline
