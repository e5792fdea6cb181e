#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/text_file.h"

namespace ordeline {

// One usable line of a forum's area list file: a list file, its title and
// its directory.
struct AreaLine {
  std::string listPath;
  std::string title;
  std::string directory;  // ends in a backslash
};

// Cuts an area list line at its first two commas. False for a line that
// names no usable area (fewer than two commas, or no directory).
bool areaFromLine(std::string_view line, AreaLine& area);

// The next line of the file that names an area, if any.
std::optional<AreaLine> nextAreaLine(TextFile& file);

}  // namespace ordeline
