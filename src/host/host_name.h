#pragma once

// A host's names against the board's: the bytes of code page 437 that DOS
// programs read. A POSIX name is bytes, taken as the board's as they stand;
// a Windows name is UTF-16, held as UTF-8, and stands for the board's bytes
// of the same characters.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ordeline {

#ifdef _WIN32
constexpr bool hostNamesAreBoardNames = false;
#else
constexpr bool hostNamesAreBoardNames = true;
#endif

// The board's bytes of a host name; nothing when a character has none in
// code page 437 (or the name is no well-formed UTF-8) on Windows.
std::optional<std::string> boardNameOf(std::string_view hostName);

// The host name that stands for the board's bytes of a name.
std::string hostNameOf(std::string_view boardName);

// The board's bytes of text the host hands the program (a command line's
// words): as they stand on POSIX; on Windows its characters in code page
// 437, "?" for one it has not, which no DOS name holds.
std::string boardTextOf(std::string_view hostText);

// The same where a look-up is made for every entry: the board name itself,
// no copy, where host names are the board's.
using HostSpelling = std::conditional_t<hostNamesAreBoardNames, std::string_view, std::string>;
#ifdef _WIN32
inline HostSpelling hostSpellingOf(std::string_view boardName) { return hostNameOf(boardName); }
#else
constexpr HostSpelling hostSpellingOf(std::string_view boardName) { return boardName; }
#endif

}  // namespace ordeline
