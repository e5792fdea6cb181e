#pragma once

// The Windows host's answers in the program's terms: for the host files
// only. HostError::code holds a Win32 error code on this host.

#include "host/host_error.h"

namespace ordeline {

// A Win32 error code (GetLastError) as a HostError; 0 is none.
HostError hostErrorOfWin32(unsigned long code);

// GetLastError() as a HostError.
HostError lastHostError();

// A C library errno value as the Win32 answer that means the same, so
// that one code space holds every answer of this host.
HostError hostErrorOf(int errnoValue);

}  // namespace ordeline
