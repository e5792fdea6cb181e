#pragma once

// How the host's allocator treats the program's memory.

namespace ordeline {

// Each area allocates and frees about the same memory as the last: it is
// kept rather than handed back to the host and faulted in again every time.
void keepFreedMemory();

}  // namespace ordeline
