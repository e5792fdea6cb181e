#pragma once

// A Disk that fails one named call on demand: the faults that a real disk
// gives only now and then (a full disk at the n-th write, a rename or a
// sync refused), staged exactly where a test wants them. And one that acts
// at a named call: what the board's own software or its user does to the
// files while a run works on them, at the very moment a test wants it.

#include <cstdint>
#include <functional>
#include <string>

#include "host/disk.h"

namespace ordeline::testing {

enum class DiskCall { write, sync, renameIn, openIn, removeIn, setPermissions, status };

// Passes every call to `inner`, but answers the `nth` call (from 1) of
// `call`, and each one after it, with `error`, doing nothing.
Disk failingDisk(Disk inner, DiskCall call, int nth, HostError error);

// Passes every call to `inner`, and runs `action` once, just before the
// `nth` call (from 1) of `call`. With a `name`, only the calls that carry
// it count: the name given to openIn, removeIn or renameIn (its new name),
// the last name of the path given to status.
Disk actingDisk(Disk inner, DiskCall call, int nth, std::function<void()> action, std::string name = {});

// Passes every call to `inner`, but no file it writes grows past `limit`
// bytes: a write beyond writes what fits and answers `error`, as a host
// that limits the size of files does (RLIMIT_FSIZE), where the host has no
// such limit of its own.
Disk limitedDisk(Disk inner, std::int64_t limit, HostError error);

}  // namespace ordeline::testing
