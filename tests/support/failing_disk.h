#pragma once

// A Disk that fails one named call on demand: the faults that a real disk
// gives only now and then (a full disk at the n-th write, a rename or a
// sync refused), staged exactly where a test wants them.

#include <cstdint>

#include "host/disk.h"

namespace ordeline::testing {

enum class DiskCall { write, sync, renameIn, openIn, removeIn, setPermissions };

// Passes every call to `inner`, but answers the `nth` call (from 1) of
// `call`, and each one after it, with `error`, doing nothing.
Disk failingDisk(Disk inner, DiskCall call, int nth, HostError error);

}  // namespace ordeline::testing
