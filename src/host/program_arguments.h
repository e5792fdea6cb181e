#pragma once

// What the program is started with, as the program's text: POSIX gives
// bytes, taken as they stand; Windows gives UTF-16, turned into UTF-8, as
// host paths are held.

#include <optional>
#include <string>
#include <vector>

namespace ordeline {

// The words after the program's name. On Windows they are read from the
// wide command line, so that no character is lost to the ANSI code page.
std::vector<std::string> programArguments(int argc, char** argv);

// A variable of the program's environment; nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace ordeline
