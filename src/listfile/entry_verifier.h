#pragma once

#include <string>
#include <string_view>

#include "listfile/area_state.h"
#include "listfile/area_context.h"

namespace ordeline {

// Checks one entry line against the area's directory and leaves in `line`
// the text to store: the line as it was, marked off-line or restored.
// Returns false when the entry is deleted.
bool verifyEntry(AreaContext& context, AreaState& state, std::string& line);

// Whether columns 13 to 31 of an entry line hold the product's own fields:
// a blank, the size ending in column 21, a blank and the date ending in
// column 31; or the marker in 13 to 22 and blanks or the date in 23 to 31.
// Only then may marking and restoring write over them.
bool carriesSizeAndDate(std::string_view line);

// The entry line marked off-line. One that carries the size and date gets
// the marker in columns 13 to 22; another gets it after its name, its text
// moved whole to column 34 (text an earlier version left after the marker,
// from column 23). A line shorter than 13 characters or whose name runs
// past column 12 stays as it is.
std::string markEntry(std::string_view line);

// The entry line with the size and date of the file's listing line: in
// columns 14 to 31 of a line that carries them, else after its name with
// its text moved as markEntry moves it. The lines that markEntry leaves as
// they are stay so here too.
std::string restoreEntry(std::string_view line, std::string_view listingLine);

// Whether a file name names a file of the area's directory: one that holds
// a separator, a drive or ".." would name a file outside it.
bool staysInArea(std::string_view name);

// Whether a listing line is the one of the entry's own file.
bool isEntryFileLine(std::string_view entryLine, std::string_view listingLine);

}  // namespace ordeline
