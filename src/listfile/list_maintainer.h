#pragma once

#include <string_view>

#include "listfile/file_area.h"
#include "listfile/area_context.h"

namespace ordeline {

// Maintains one list file against its directory, from the opening steps to
// the rewritten list; every step runs under the area's error trap.
// `nextDirectory`, when known, is the directory of the area that comes
// next: it is gathered for its listing while this area is written.
void maintainList(AreaContext& context, FileArea area, std::string_view nextDirectory = {});

}  // namespace ordeline
