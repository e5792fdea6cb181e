#pragma once

#include <string_view>

#include "listfile/file_area.h"
#include "platform/dos_path.h"
#include "run/run_context.h"

namespace ordeline {

// Whether the path can be opened for appending; creates an empty file
// when none exists and the open succeeds. One that a link takes out of the
// board is only read: true when it can be.
bool probeAreaList(DosPaths& paths, std::string_view path);

// Cuts an area list line at its first two commas. False for a line that
// names no usable area (fewer than two commas, or no directory).
bool areaFromLine(std::string_view line, FileArea& area);

// Hands every usable line of a forum's area list file to the list
// maintenance, in file order; then closes every file still open.
void processAreaList(RunContext& context, std::string_view path);

}  // namespace ordeline
