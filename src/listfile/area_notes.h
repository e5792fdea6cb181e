#pragma once

// The notes of an area's section of the status report.

#include <string>

#include "listfile/area_state.h"
#include "listfile/area_context.h"

namespace ordeline {

// One note: written at once, or held while state.holdingNotes. A note
// that cannot be written is lost, and the run says so once.
void noteArea(AreaContext& context, AreaState& state, std::string text);

// Writes the held notes in their order; later notes are written at once.
void releaseNotes(AreaContext& context, AreaState& state);

// Forgets the held notes: the list is left as it is, and they would tell
// of marks and deletions never written.
void dropNotes(AreaState& state);

}  // namespace ordeline
