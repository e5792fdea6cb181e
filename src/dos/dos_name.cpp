/*
 * Judges names by a table of byte classes built at compile time, with one bit for what no DOS name
 * may hold and one for what an 8.3 name may not. dosNameView trims a name and checks what is left,
 * and dosName copies that result. isShortName trims nothing and counts board bytes, so hasDosName
 * first turns a host name into its board name where the two differ.
 */
#include "dos/dos_name.h"

#include <array>

#include "host/host_name.h"

namespace ordeline {

namespace {

// Bytes that no DOS name may hold, and those that no 8.3 name may hold
// besides (a blank, a backslash, a colon), looked up in one step: every
// name of every listed directory is tested.
constexpr unsigned char invalidInName = 1;
constexpr unsigned char invalidInShortName = 2;

constexpr std::array<unsigned char, 256> nameByteClasses() {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] = invalidInName | invalidInShortName;
  for (char c : std::string_view("*?\"<>|+=;,[]")) {
    classes[static_cast<unsigned char>(c)] = invalidInName | invalidInShortName;
  }
  // These get the 8.3 bit alone: `MY FILE` passes dosNameView but is no short name.
  for (char c : std::string_view(" \\:")) classes[static_cast<unsigned char>(c)] = invalidInShortName;
  return classes;
}

constexpr std::array<unsigned char, 256> nameBytes = nameByteClasses();

bool isInvalidByte(unsigned char c) { return (nameBytes[c] & invalidInName) != 0; }

}  // namespace

std::optional<std::string> dosName(std::string_view component) {
  std::optional<std::string_view> name = dosNameView(component);
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::string_view> dosNameView(std::string_view component) {
  std::size_t end = component.size();
  while (end > 0 && (component[end - 1] == '.' || component[end - 1] == ' ')) --end;
  // Points and blanks alone, `.` and `..` among them, leave nothing and are refused.
  if (end == 0) return std::nullopt;
  for (std::size_t i = 0; i < end; ++i) {
    if (isInvalidByte(static_cast<unsigned char>(component[i]))) return std::nullopt;
  }
  return component.substr(0, end);
}

bool isShortName(std::string_view name) {
  std::size_t point = name.find('.');
  std::string_view base = name.substr(0, point);
  std::string_view extension = point == std::string_view::npos ? std::string_view() : name.substr(point + 1);
  if (base.empty() || base.size() > 8) return false;
  // A point needs one to three bytes after it, so `FILE.` fails.
  if (point != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (char c : base) {
    if ((nameBytes[static_cast<unsigned char>(c)] & invalidInShortName) != 0) return false;
  }
  for (char c : extension) {
    // The split is at the first point: `A.B.C` gives the extension `B.C`, whose three bytes pass
    // the length test, so the second point has to be caught here.
    if ((nameBytes[static_cast<unsigned char>(c)] & invalidInShortName) != 0 || c == '.') return false;
  }
  return true;
}

bool hasDosName(std::string_view hostName) {
  if constexpr (hostNamesAreBoardNames) {
    return isShortName(hostName);
  } else {
    // The 8.3 rule counts the board's bytes, one a character.
    std::optional<std::string> boardName = boardNameOf(hostName);
    return boardName && isShortName(*boardName);
  }
}

}  // namespace ordeline
