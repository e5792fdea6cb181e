#pragma once

// The DOS name rules: which bytes a name may hold, the trailing points and
// blanks that DOS drops, and the 8.3 form that DOS programs can see.

#include <optional>
#include <string>
#include <string_view>

namespace ordeline {

// Both separators of a DOS path.
constexpr bool isDosSeparator(char c) { return c == '\\' || c == '/'; }

// find_last_of("\\/") without a search of the set for every byte.
inline std::size_t lastDosSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isDosSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

// A DOS name with its trailing points and blanks dropped, or nullopt when it
// holds a byte below 0x20 or one of * ? " < > | + = ; , [ ] (or is empty).
std::optional<std::string> dosName(std::string_view component);
// The same, as a part of `component`.
std::optional<std::string_view> dosNameView(std::string_view component);

// Whether a name is a valid DOS 8.3 name (what DOS programs can see).
bool isShortName(std::string_view name);

// Whether a host name is one that DOS programs see: its board name (see
// host_name.h) is a short name.
bool hasDosName(std::string_view hostName);

}  // namespace ordeline
