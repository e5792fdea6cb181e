#pragma once

#include "listfile/file_area.h"
#include "run/run_context.h"

namespace ordeline {

// Maintains one list file against its directory, from the opening steps to
// the rewritten list; every step runs under the area's error trap.
void maintainList(RunContext& context, FileArea area);

}  // namespace ordeline
