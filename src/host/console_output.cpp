/*
 * Turns the bytes a program writes into the UTF-16 units a console takes. A caller that gets its
 * bytes in pieces asks wholeCharacters how many to convert now, passes those to consoleCharacters
 * and keeps the rest.
 */
#include "host/console_output.h"

#include "text/code_page.h"

namespace ordeline {

namespace {

void appendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    // U+1F600 leaves 0xF600 here: its high bits 0x3D give D83D, its low ten 0x200 give DE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}

}  // namespace

std::u16string consoleCharacters(std::string_view bytes) {
  std::u16string characters;
  characters.reserve(bytes.size());
  std::size_t at = 0;
  char32_t code;
  while (at < bytes.size()) {
    if (decodeUtf8(bytes, at, code)) {
      appendUtf16(characters, code);
    } else {
      appendUtf16(characters, cp437Character(bytes[at++]));
    }
  }
  return characters;
}

std::size_t wholeCharacters(std::string_view bytes) {
  // A lead byte among the last three, with fewer bytes after it than it
  // announces, all of them continuations.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    // For a tail of E2 82, 82 is skipped and E2 announces 3 bytes with 2 there: both wait.
    if ((byte & 0xC0) == 0x80) continue;
    std::size_t length = byte >= 0xF5 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace ordeline
