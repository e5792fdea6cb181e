#pragma once

#include <string_view>

#include "listfile/file_area.h"
#include "dos/dos_path.h"
#include "run/run_context.h"

namespace ordeline {

// Cuts an area list line at its first two commas. False for a line that
// names no usable area (fewer than two commas, or no directory).
bool areaFromLine(std::string_view line, FileArea& area);

// Hands every usable line of a forum's area list file to the list
// maintenance, in file order; then closes every file still open. One that
// is not there is created and, being empty, removed again; one that cannot
// be read gets " CAN'T FIND" in the report and its line on standard error.
void processAreaList(RunContext& context, std::string_view path);

}  // namespace ordeline
