#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ordeline {

// Code page 437 bytes as UTF-8 text (bytes below 0x80 stay as they are).
std::string cp437ToUtf8(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Decodes the character at `at` and moves past it; false, `at` unmoved, for
// a malformed or cut sequence (overlong forms, surrogates and values above
// U+10FFFF included).
bool decodeUtf8(std::string_view text, std::size_t& at, char32_t& code);

// The character that a code page 437 byte stands for.
char32_t cp437Character(char byte);

// UTF-8 text as code page 437; nullopt when a character has no byte there
// or the bytes are not well-formed UTF-8.
std::optional<std::string> utf8ToCp437(std::string_view text);

// A host file name as a report shows it: UTF-8 as code page 437, `?` for a
// character that code page 437 cannot hold. A name that is not well-formed
// UTF-8 is taken byte for byte as code page 437 (it may come from a DOS
// disc). Either way a byte below 0x20 becomes `?`: it would break the line.
std::string hostNameAsCp437(std::string_view name);

}  // namespace ordeline
