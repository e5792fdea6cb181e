#pragma once

#include <string_view>

namespace ordeline {

// The bytes an entry line may begin with. Lower-case letters begin entries
// too: tools that keep their files on Unix hosts write the names in lower case.
inline bool inEntryStartSet(unsigned char c) {
  return c == 0x21 || (c >= 0x23 && c <= 0x29) || c == 0x2D || (c >= 0x30 && c <= 0x39) ||
         (c >= 0x40 && c <= 0x5B) || (c >= 0x5D && c <= 0x7A) || c == 0x7E;
}

// The file an entry line names: the text before its first blank, or the
// whole line when it holds none (a bare name).
inline std::string_view entryFileName(std::string_view entryLine) { return entryLine.substr(0, entryLine.find(' ')); }

}  // namespace ordeline
