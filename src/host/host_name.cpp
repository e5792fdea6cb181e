/*
 * Translates names between the host's spelling and the board's bytes. Where hostNamesAreBoardNames
 * holds, the functions only copy their input; otherwise the code page 437 conversions run, and
 * only boardNameOf can answer with nothing.
 */
#include "host/host_name.h"

#include "text/code_page.h"

namespace ordeline {

std::optional<std::string> boardNameOf(std::string_view hostName) {
  if constexpr (hostNamesAreBoardNames) {
    return std::string(hostName);
  } else {
    return utf8ToCp437(hostName);
  }
}

std::string hostNameOf(std::string_view boardName) {
  if constexpr (hostNamesAreBoardNames) {
    return std::string(boardName);
  } else {
    return cp437ToUtf8(boardName);
  }
}

std::string boardTextOf(std::string_view hostText) {
  if constexpr (hostNamesAreBoardNames) {
    return std::string(hostText);
  } else {
    return hostNameAsCp437(hostText);
  }
}

}  // namespace ordeline
