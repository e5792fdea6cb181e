#pragma once

// The Windows host's answers in the program's terms: for the host files
// only. HostError::code holds a Win32 error code on this host.

#include "host/host_error.h"

namespace ordeline {

// A Win32 error code (GetLastError) as a HostError; 0 is none.
HostError hostErrorOfWin32(unsigned long code);

// GetLastError() as a HostError.
HostError lastHostError();

}  // namespace ordeline
