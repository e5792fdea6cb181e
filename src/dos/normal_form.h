#pragma once

// The one form in which the DOS layer compares and caches host paths:
// absolute, lexically normal, without a trailing separator.

#include <string>
#include <string_view>

#include "host/host_path.h"

namespace ordeline {

// `hostPath` in normal form; a relative one is taken from the host's
// current directory (empty when the host cannot tell it).
HostPath normalForm(const HostPath& hostPath);

// The normal form with every link resolved, or `hostPath` as it is when the
// host cannot resolve it.
HostPath canonicalOr(const HostPath& hostPath);

}  // namespace ordeline
