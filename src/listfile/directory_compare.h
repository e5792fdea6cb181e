#pragma once

#include "listfile/area_state.h"
#include "listing/gathering.h"
#include "listfile/area_context.h"

namespace ordeline {

// Lists the area's directory, notes every file that no entry names and,
// with /A, adds an entry for it.
// `gathering`, if given, holds the facts of the directory gathered ahead.
void compareDirectory(AreaContext& context, AreaState& state, DirectoryGathering* gathering = nullptr);

}  // namespace ordeline
