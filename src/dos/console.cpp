/*
 * Writes each console line in one piece, and tells from the name of the locale's character set
 * whether that set is UTF-8.
 */
#include "dos/console.h"

#include <string>

#include "host/locale.h"
#include "text/code_page.h"
#include "text/ascii.h"

namespace ordeline {

void showLine(Console& console, std::string_view text) { showLine(console, text, {}); }

void showLine(Console& console, std::string_view text, std::string_view hostText) {
  if (console.out == nullptr) return;
  std::string line = console.utf8 ? cp437ToUtf8(text) : std::string(text);
  // Added after the conversion: put in earlier, a path's bytes from 0x80 up would be rewritten as
  // code page 437 characters.
  line.append(hostText);
  line += '\n';
  console.out->write(line.data(), static_cast<std::streamsize>(line.size()));
  console.out->flush();
}

bool localeIsUtf8() {
  // "UTF-8", "utf8" and the like, compared without the C library's case rules.
  std::string name;
  for (char byte : localeCodeSet()) {
    if (byte == '-' || byte == '_') continue;
    name += asciiUpper(byte);
  }
  return name == "UTF8";
}

}  // namespace ordeline
