#pragma once

#include <ostream>
#include <string_view>

namespace ordeline {

// Where console lines go. With `utf8` the code page 437 bytes from 0x80 up
// are shown as the characters they stand for; otherwise as raw bytes.
struct Console {
  std::ostream* out = nullptr;
  bool utf8 = false;
};

// One console line, ended by LF, and flushed: a night's rows show as each
// area is reached, on a terminal or in a pipe.
void showLine(Console& console, std::string_view text);
// The same with bytes of the host after the text (a host path), written as
// they are: they are no code page 437 text.
void showLine(Console& console, std::string_view text, std::string_view hostText);

// After setlocale(LC_ALL, ""): whether the locale's character set is UTF-8.
bool localeIsUtf8();

}  // namespace ordeline
