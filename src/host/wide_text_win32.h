#pragma once

// The program's UTF-8 and the UTF-16 of Windows' wide calls, for the
// Windows host files only.

#include <string>
#include <string_view>

namespace ordeline {

// Bytes that are no well-formed UTF-8 become U+FFFD.
std::wstring wideText(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf8Text(std::wstring_view wide);

// Windows' own words for an error code (GetLastError's) in UTF-8, without
// the full stop and line end that close them, as strerror's would read;
// the number where Windows has no words.
std::string windowsMessage(unsigned long code);

}  // namespace ordeline
