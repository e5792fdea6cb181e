#pragma once

#include <string>
#include <string_view>

#include "listfile/area_context.h"

namespace ordeline {

// The entry that /A adds for a file of the area's directory: the bare entry
// as it is, or, with AddDescriptions, followed by the file's own description
// as an archive (its first line after two blanks, the others as
// continuation texts). A file that gives none keeps the bare entry.
std::string describedEntry(AreaContext& context, std::string_view directory, std::string_view name,
                           std::string bareEntry);

}  // namespace ordeline
