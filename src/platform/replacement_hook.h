#pragma once

#include <functional>

#include "host/host_path.h"

namespace ordeline {

// Called with the host path of a file being replaced once its new text is
// flushed, just before the last check that no one else changed the file and
// the rename. Only tests set one: it lets a change land in that moment, as
// the board's own software may make it.
using BeforeReplacing = std::function<void(const HostPath& hostPath)>;

}  // namespace ordeline
