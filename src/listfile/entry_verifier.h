#pragma once

#include <string>
#include <string_view>

#include "listfile/area_state.h"
#include "run/run_context.h"

namespace ordeline {

// Checks one entry line against the area's directory and leaves in `line`
// the text to store: the line as it was, marked off-line or restored.
// Returns false when the entry is deleted.
bool verifyEntry(RunContext& context, AreaState& state, std::string& line);

// The entry line with the size and date of the file's listing line in
// columns 14 to 31; a line shorter than 31 characters stays as it is.
std::string restoreEntry(std::string_view line, std::string_view listingLine);

// Whether a file name names a file of the area's directory: one that holds
// a separator, a drive or ".." would name a file outside it.
bool staysInArea(std::string_view name);

// Whether a listing line is the one of the entry's own file.
bool isEntryFileLine(std::string_view entryLine, std::string_view listingLine);

}  // namespace ordeline
