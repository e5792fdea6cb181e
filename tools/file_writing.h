#pragma once

// How the tools write a whole file of their own beside the board's: never
// half written, whatever stops them.

#include <string_view>

#include "host/disk.h"
#include "host/host_path.h"

namespace ordeline {

// Writes the whole file to a temporary file beside it, flushed and then
// renamed over it, so that it is never half written. Without `replace` the
// temporary file is linked to its name instead, and false is the answer
// when the name is taken. Throws Failure when it cannot be written.
bool writeHostFile(Disk& disk, const HostPath& target, std::string_view bytes, bool replace);

// Whether the host has anything by that name, a link as a link.
bool hostNameTaken(Disk& disk, const HostPath& path);

}  // namespace ordeline
