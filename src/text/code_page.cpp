/*
 * Converts between code page 437 bytes and UTF-8, both ways through one table of the upper 128
 * characters. Towards UTF-8 a byte indexes the table directly; on the way back the table is
 * searched for the character. Validation and both conversions from UTF-8 step through the text
 * with decodeUtf8, which moves the caller's offset past one character per call. utf8ToCp437 gives
 * up at the first character without a byte, while hostNameAsCp437 puts a question mark there and
 * goes on.
 */
#include "text/code_page.h"

#include <array>
#include <cstdint>

namespace ordeline {

namespace {

// The characters that the bytes 0x80 to 0xFF stand for. The bytes below
// 0x80 are taken as ASCII: control bytes stay control bytes.
constexpr std::array<char16_t, 128> upperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// The top bits go into the lead byte and six bits into each byte after it: 0x2592 takes the
// three-byte branch and becomes E2 96 92.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// `at` must be below text.size(), as the lead byte is read before any length check. On false,
// `code` may hold a half-built value.
bool decodeUtf8(std::string_view text, std::size_t& at, char32_t& code) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  char32_t smallest;
  if (lead < 0x80) {
    code = lead;
    ++at;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    smallest = 0x10000;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text fails here, before the loop could read beyond it.
  if (text.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 80 80 passes the loop as 0, below the 0x800 that
  // three bytes must reach, and F4 90 80 80 comes to 0x110000.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  at += length;
  return true;
}

char32_t cp437Character(char byte) {
  // A plain char may be signed, so the byte is made unsigned before it is compared and used as an
  // index.
  auto value = static_cast<unsigned char>(byte);
  return value < 0x80 ? value : upperHalf[value - 0x80];
}

namespace {

// The code page 437 byte of a character, if it has one.
std::optional<char> cp437Byte(char32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  // The index is the byte's distance from 0x80: 0x2592 stands at index 0x31, which gives byte
  // 0xB1.
  for (std::size_t index = 0; index < upperHalf.size(); ++index) {
    if (upperHalf[index] == code) return static_cast<char>(0x80 + index);
  }
  return std::nullopt;
}

}  // namespace

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char byte : text) {
    auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      out += byte;
    } else {
      appendUtf8(out, upperHalf[value - 0x80]);
    }
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  std::size_t at = 0;
  char32_t code;
  while (at < text.size()) {
    if (!decodeUtf8(text, at, code)) return false;
  }
  return true;
}

std::optional<std::string> utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  char32_t code;
  while (at < text.size()) {
    if (!decodeUtf8(text, at, code)) return std::nullopt;
    std::optional<char> byte = cp437Byte(code);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

std::string hostNameAsCp437(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // The whole name is checked before any of it is converted, so one bad sequence near the end
  // cannot leave a name half decoded and half copied. It also means that decodeUtf8 succeeds at
  // each step below and the loop moves on.
  if (!isValidUtf8(name)) {
    out = name;
  } else {
    std::size_t at = 0;
    char32_t code;
    while (at < name.size()) {
      decodeUtf8(name, at, code);
      out += cp437Byte(code).value_or('?');
    }
  }
  // Both branches need this pass, since control bytes are valid UTF-8 and come through cp437Byte
  // unchanged. Without the cast, bytes from 0x80 up could compare as negative and be replaced too.
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return out;
}

}  // namespace ordeline
