#pragma once

// Byte-text rules for code page 437 text. A blank is 0x20 only; nothing
// here depends on the locale. Positions are counted from 1.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ordeline {

// " 5", " 0", "-5": a blank stands where a plus sign would.
std::string numberText(std::int64_t value);

// A byte as two capital hexadecimal digits: 0x1A is "1A".
std::string hexByte(unsigned char byte);

// Skips blanks, tabs and LFs, takes an optional sign and the digits after
// it; no digits give 0. Throws Failure when the value needs more than 32 bits.
std::int32_t readNumber(std::string_view text);

std::string trimLeft(std::string_view text);
// The same, as views into the text: for the hot paths that only look.
std::string_view trimLeftView(std::string_view text);
std::string_view trimRightView(std::string_view text);
std::string_view trimView(std::string_view text);
// midText as a view; `start` is at least 1.
std::string_view midView(std::string_view text, std::size_t start, std::size_t count);

std::string trimRight(std::string_view text);
std::string trim(std::string_view text);

// a-z and the code page's lower-case letters to upper case; same length.
std::string upperText(std::string_view text);
unsigned char upperByte(unsigned char byte);

// Unsigned byte order; a prefix comes first. <0, 0 or >0.
int compareText(std::string_view a, std::string_view b);
inline bool textLess(std::string_view a, std::string_view b) { return compareText(a, b) < 0; }

// The first `width` bytes, or the text padded with blanks to `width`.
std::string fitField(std::string_view text, std::size_t width);

// Fills the fields ("\", blanks, "\") of `format` with `texts` in order.
std::string formatFields(std::string_view format, std::initializer_list<std::string_view> texts);

// Parts of texts. Positions beyond the end yield nothing; a negative count
// or a start below 1 throws Failure.
std::string leftText(std::string_view text, long count);
std::string rightText(std::string_view text, long count);
std::string midText(std::string_view text, long start, long count);
std::string midText(std::string_view text, long start);  // to the end

// Position of the first `piece` at or after `start`, or 0. Searching an
// empty text gives 0; the empty piece is found at `start` (when within the
// text). A start below 1 throws Failure.
long findText(std::string_view text, std::string_view piece, long start = 1);

}  // namespace ordeline
