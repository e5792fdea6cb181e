/*
 * Handles texts as plain bytes: numbers to and from text, trimming, upper case, comparison,
 * fixed-width fields, and cutting and searching by position. Trimming is done on views, which the
 * string versions then copy, so a returned view is good only as long as the caller's text. Upper
 * case goes through a table built at compile time. Arguments out of range mostly throw Failure,
 * while positions past the end give an empty text or 0. Nothing here changes shared state, so
 * calls need no order.
 */
#include "text/text.h"

#include <array>
#include <cstdint>
#include <limits>

#include "text/failure.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

constexpr char blank = ' ';

// Upper case for every byte: a-z, and the lower-case letters from 0x80 up
// paired with their capitals (three of them lose their accent instead).
constexpr std::array<unsigned char, 256> makeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<unsigned char>(asciiUpper(static_cast<char>(byte)));
  constexpr unsigned char pairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
      {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED},
  };
  // Must follow the ASCII pass, whose entries for these bytes it overwrites: 0x81 now gives 0x9A.
  for (const auto& pair : pairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<unsigned char, 256> upperTable = makeUpperTable();

// A field of a format: "\", zero or more blanks, "\". Gives its width, or 0
// when no field starts at `at`.
std::size_t fieldWidthAt(std::string_view format, std::size_t at) {
  if (at >= format.size() || format[at] != '\\') return 0;
  std::size_t end = at + 1;
  while (end < format.size() && format[end] == blank) ++end;
  // A backslash without its partner is no field; the 0 makes formatFields copy it as plain text.
  if (end >= format.size() || format[end] != '\\') return 0;
  // Both backslashes count, so a field is at least 2 wide and never mistaken for the 0; two blanks
  // between them give 4.
  return end - at + 1;
}

}  // namespace

std::string hexByte(unsigned char byte) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 0xF]};
}

std::string numberText(std::int64_t value) {
  // Unsigned: the magnitude of the smallest value has no signed form.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  std::string text(1, value < 0 ? '-' : blank);
  // Unsigned subtraction wraps, which undoes the sign: -5 was cast to 2^64 - 5, and 0 minus that
  // is 5.
  if (value < 0) magnitude = 0 - magnitude;
  std::string digits;
  // The body runs before the test so that 0 still gets its one digit.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return text + digits;
}

// Reading stops at the first byte that is no digit, without a Failure: "12AB" gives 12, and "- 5"
// gives 0 because a blank follows the sign.
std::int32_t readNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == blank || text[at] == '\t' || text[at] == '\n')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // One more than the largest value, 2147483648, since a minus sign allows that magnitude; without
  // the sign it is refused after the loop.
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; at < text.size() && isAsciiDigit(text[at]); ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    // Checked digit by digit so that a long run cannot overflow the sum.
    if (magnitude > limit) throw Failure("number too large: " + std::string(text));
  }
  if (!negative && magnitude == limit) throw Failure("number too large: " + std::string(text));
  // Negated while still 64 bits wide, where 2147483648 fits; only the result is narrowed.
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string_view trimLeftView(std::string_view text) {
  std::size_t first = text.find_first_not_of(blank);
  // A text of blanks alone has no first byte to keep, and substr would throw at npos.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimRightView(std::string_view text) {
  std::size_t last = text.find_last_not_of(blank);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimView(std::string_view text) { return trimLeftView(trimRightView(text)); }

std::string_view midView(std::string_view text, std::size_t start, std::size_t count) {
  std::size_t first = start - 1;
  // A start of 0 has wrapped to the largest size by now, so it too gives an empty view, not a
  // Failure as in midText.
  if (first >= text.size()) return {};
  return text.substr(first, count);
}

std::string trimLeft(std::string_view text) { return std::string(trimLeftView(text)); }

std::string trimRight(std::string_view text) { return std::string(trimRightView(text)); }

std::string trim(std::string_view text) { return std::string(trimView(text)); }

unsigned char upperByte(unsigned char byte) { return upperTable[byte]; }

std::string upperText(std::string_view text) {
  std::string upper(text);
  for (char& byte : upper) byte = static_cast<char>(upperByte(static_cast<unsigned char>(byte)));
  return upper;
}

int compareText(std::string_view a, std::string_view b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t at = 0; at < common; ++at) {
    // Plain char may be signed, which would put bytes from 0x80 before the letters.
    auto left = static_cast<unsigned char>(a[at]);
    auto right = static_cast<unsigned char>(b[at]);
    if (left != right) return left < right ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string fitField(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, blank);
  return field;
}

// Walks the format once, copying plain bytes and replacing each field by the next text, cut or
// padded to the field's width: a field 3 wide given "AB" becomes "AB" and one blank.
std::string formatFields(std::string_view format, std::initializer_list<std::string_view> texts) {
  std::string line;
  auto next = texts.begin();
  std::size_t at = 0;
  while (at < format.size()) {
    std::size_t width = fieldWidthAt(format, at);
    if (width == 0) {
      line += format[at++];
      continue;
    }
    // Out of texts: the line ends where the next one would have gone.
    if (next == texts.end()) return line;
    line += fitField(*next++, width);
    at += width;
  }
  // Fields without texts only shorten the line, but a text without a field would be lost, so it
  // throws.
  if (next != texts.end()) throw Failure("more texts than fields in format: " + std::string(format));
  return line;
}

std::string leftText(std::string_view text, long count) {
  // Tested before the cast, which would turn -1 into a huge count and return the whole text.
  if (count < 0) throw Failure("negative character count");
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string rightText(std::string_view text, long count) {
  if (count < 0) throw Failure("negative character count");
  auto wanted = static_cast<std::size_t>(count);
  // Keeps the subtraction below from wrapping when more is asked for than the text holds.
  if (wanted >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - wanted));
}

std::string midText(std::string_view text, long start, long count) {
  if (start < 1) throw Failure("character position below 1");
  if (count < 0) throw Failure("negative character count");
  auto first = static_cast<std::size_t>(start - 1);
  if (first >= text.size()) return {};
  return std::string(text.substr(first, static_cast<std::size_t>(count)));
}

std::string midText(std::string_view text, long start) {
  if (start < 1) throw Failure("character position below 1");
  auto first = static_cast<std::size_t>(start - 1);
  if (first >= text.size()) return {};
  return std::string(text.substr(first));
}

long findText(std::string_view text, std::string_view piece, long start) {
  if (start < 1) throw Failure("search position below 1");
  auto first = static_cast<std::size_t>(start - 1);
  // Needed for the empty piece, which find would otherwise report at the very end of a text.
  if (text.empty() || first >= text.size()) return 0;
  std::size_t found = text.find(piece, first);
  // Back to positions from 1, leaving 0 free for "not found": "A" in "ABCA" from 2 is found at
  // index 3 and gives 4.
  return found == std::string_view::npos ? 0 : static_cast<long>(found) + 1;
}

}  // namespace ordeline
