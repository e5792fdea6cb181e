#pragma once

// The program's version, from the build's project version, in the forms
// its output shows: one source, so that a new version changes them all.

#include <string>
#include <string_view>

namespace ordeline {

// As the package carries it and --version prints it: "0.8.0".
std::string_view programVersion();

// The name and the major and minor version, as the list headings, the
// status report and the console banner show them: "ORDELINE v.0.8".
std::string programTitle();

}  // namespace ordeline
